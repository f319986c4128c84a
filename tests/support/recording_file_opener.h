#pragma once

#include "platform/file_opener.h"

#include <QStringList>

// Stands in for the desktop's file opener while it lives: records every path
// it is asked to open and answers as told (success by default). Nothing is
// started.
class RecordingFileOpener : public platform::FileOpener {
public:
    RecordingFileOpener() { m_previous = platform::SetFileOpener(this); }
    ~RecordingFileOpener() override { platform::SetFileOpener(m_previous); }
    RecordingFileOpener(const RecordingFileOpener&) = delete;
    RecordingFileOpener& operator=(const RecordingFileOpener&) = delete;

    bool Open(const QString& path) override {
        m_opened.append(path);
        return m_succeed;
    }

    void SetSucceed(bool succeed) { m_succeed = succeed; }
    const QStringList& opened() const { return m_opened; }

private:
    QStringList m_opened;
    bool m_succeed = true;
    platform::FileOpener* m_previous = nullptr;
};
