#include "stored_settings.hpp"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

namespace stored_settings {

namespace {

// Found anew each time rather than by QSettings, which fixes the folder at its first use.
QSettings File() {
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/carpet/carpet.ini"),
                     QSettings::IniFormat);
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
