#include "platform/file_opener.h"

namespace platform {
namespace {

FileOpener* g_opener = nullptr;

} // namespace

FileOpener* SetFileOpener(FileOpener* opener) {
    FileOpener* previous = g_opener;
    g_opener = opener;
    return previous;
}

bool OpenFile(const QString& path) {
    return g_opener && g_opener->Open(path);
}

} // namespace platform
