/*
 * Drops Qt's leftovers as RunModal's guard is destroyed, exceptions included.
 */
#include "modal_run.hpp"

#include <QPixmapCache>

#include "x11_requests.hpp"

void LetGoAfterModal() {
    ForgetSentX11Requests();
    QPixmapCache::clear();
}
