/*
 * Writes one picture URI into the background keys of GNOME's settings. Both entry points go
 * through BackgroundSchema first, because gio ends the program when settings are made for a schema
 * that is not installed or a key is unknown. The schema is looked up afresh and released in each
 * call, so nothing is kept between them.
 */
#include "wallpaper_gsettings.hpp"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>

namespace wallpaper_gsettings {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";
constexpr const char* kKeys[] = {"picture-uri", "picture-uri-dark"};

// The installed schema with both keys, or null; the caller unrefs it.
GSettingsSchema* BackgroundSchema() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return nullptr;
    }
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (schema == nullptr) {
        return nullptr;
    }
    for (const char* key : kKeys) {
        if (!g_settings_schema_has_key(schema, key)) {
            g_settings_schema_unref(schema);
            return nullptr;
        }
    }
    return schema;
}

}  // namespace

bool Offered() {
    GSettingsSchema* schema = BackgroundSchema();
    if (schema == nullptr) {
        return false;
    }
    g_settings_schema_unref(schema);
    GSettingsBackend* backend = g_settings_backend_get_default();
    // gio has no public type for its memory backend to test against, so the name of the type is
    // compared.
    const bool lasting = std::strcmp(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") != 0;
    g_object_unref(backend);
    return lasting;
}

bool SetPicture(const std::string& uri, std::string* err) {
    GSettingsSchema* schema = BackgroundSchema();
    if (schema == nullptr) {
        *err = kSchema;
        return false;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    // The settings object holds its own reference to the schema.
    g_settings_schema_unref(schema);
    bool set = true;
    for (const char* key : kKeys) {
        // A key that is not writable, such as one locked by the system's administrator, gives
        // FALSE here.
        if (!g_settings_set_string(settings, key, uri.c_str())) {
            *err = std::string(kSchema) + " " + key;
            set = false;
            break;
        }
    }
    g_settings_sync();  // written before the program may end
    g_object_unref(settings);
    return set;
}

}  // namespace wallpaper_gsettings
