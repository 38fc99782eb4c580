#include "stored_settings.hpp"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace stored_settings {

namespace {

QSettings File() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("carpet"),
                     QStringLiteral("carpet"));
}

QString NameText(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

carpet::Remembered Read(const std::vector<carpet::FileType>& offered) {
    const QSettings file = File();
    carpet::StoredValues values;
    for (const std::string_view name : carpet::RememberedNames()) {
        const QVariant value = file.value(NameText(name));
        // A list ("a, b") or a typed value (@Variant) is not one of ours.
        if (value.typeId() == QMetaType::QString) {
            values.emplace(name, value.toString().toStdString());
        }
    }
    return carpet::RememberedFrom(values, offered);
}

bool Write(const carpet::StoredValues& values) {
    QSettings file = File();
    for (const auto& [name, value] : values) {
        file.setValue(NameText(name), QString::fromStdString(value));
    }
    file.sync();
    return file.status() == QSettings::NoError;
}

}  // namespace stored_settings
