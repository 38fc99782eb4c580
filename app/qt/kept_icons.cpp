/*
 * Puts a caching proxy in front of the application's style, which answers repeated asks for a
 * standard icon from a map.
 */
#include "kept_icons.hpp"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <map>

namespace {

class KeptIconsStyle final : public QProxyStyle {
  public:
    explicit KeptIconsStyle(QStyle* drawn_by) : QProxyStyle(drawn_by) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        // An option may ask for an icon of its own state.
        if (option != nullptr) {
            return QProxyStyle::standardIcon(icon, option, widget);
        }
        auto kept = icons_.find(icon);
        if (kept == icons_.end()) {
            kept = icons_.emplace(icon, QProxyStyle::standardIcon(icon, option, widget)).first;
        }
        return kept->second;
    }

  private:
    // Keyed by the icon alone, so the widget of the first ask settles what later widgets get.
    mutable std::map<StandardPixmap, QIcon> icons_;
};

}  // namespace

void KeepStandardIcons() {
    if (dynamic_cast<KeptIconsStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    // A new instance of the same style, since the proxy owns its base and setStyle deletes the
    // style it replaces.
    QStyle* const drawn_by = QStyleFactory::create(QApplication::style()->name());
    if (drawn_by != nullptr) {
        QApplication::setStyle(new KeptIconsStyle(drawn_by));
    }
}
