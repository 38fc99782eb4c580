#include "picture_export.hpp"

#include <QSaveFile>

#include "export/write_job.hpp"
#include "form1_layout.hpp"
#include "picture_files.hpp"

namespace picture_export {

bool Write(const Request& request, Progress* progress, QString* err) {
    QSaveFile file(request.path);
    // Unbuffered, as every save: Qt does not report a write that fails when its buffer
    // is flushed at commit. The writers hand on blocks, not single squares.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *err = file.errorString();
        return false;
    }
    const carpet::ByteSink sink = [&file](std::string_view bytes, std::string* reason) {
        return picture_files::WriteAll(file, bytes, reason);
    };
    std::string reason;
    if (!carpet::exporting::Write(request.job, form1::kProgramName, {}, sink, progress, &reason) ||
        progress->Cancelled()) {
        file.cancelWriting();
        *err = progress->Cancelled() ? QString() : QString::fromStdString(reason);
        return false;
    }
    if (!file.commit()) {
        *err = file.errorString();
        return false;
    }
    return true;
}

QString ProposedFileName(const carpet::exporting::Job& job) {
    return QString::fromStdString(carpet::exporting::ProposedFileName(job));
}

QString SuffixOf(Type type) {
    const std::string_view suffix = carpet::SuffixOf(type);
    return QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size()));
}

}  // namespace picture_export
