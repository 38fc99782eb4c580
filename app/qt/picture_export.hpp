#pragma once

#include <QString>

#include "carpet/export_job.hpp"
#include "carpet/file_type.hpp"

// The export's file in the Linux window: the core's checked job written through the
// export's writers into a file that Qt saves whole or not at all.
namespace picture_export {

using Type = carpet::FileType;
using Progress = carpet::exporting::Progress;

struct Request {
    carpet::exporting::Job job;
    QString path;
};

// Writes the picture to request.path whole or not at all: a temporary file beside it,
// renamed into place once all is written. Stopped by progress->Cancel(), it leaves
// neither file. False, with the reason (empty when cancelled), when it is not written.
bool Write(const Request& request, Progress* progress, QString* err);

QString ProposedFileName(const carpet::exporting::Job& job);
QString SuffixOf(Type type);

}  // namespace picture_export
