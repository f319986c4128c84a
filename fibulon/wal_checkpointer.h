#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace fibulon {

// Copies the write-ahead log back into the database on a thread of its own,
// with a connection of its own. SQLite would otherwise do it inside the
// commit that fills the log, and the booking whose call happens to be that
// commit would wait for a thousand pages to be copied and synced (over ten
// milliseconds here). Committed bookings are durable in the log already, so
// copying them later changes nothing a crash could see.
class WalCheckpointer {
public:
    // The log's size in pages from which a commit asks for a copy: SQLite's
    // own default for its automatic checkpoint.
    static constexpr int kPagesBeforeCopy = 1000;

    WalCheckpointer() = default;
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes the checkpoints of db (the database at path) over from SQLite.
    // False when the thread's own connection cannot be opened; db then keeps
    // checkpointing inside its commits.
    bool Start(sqlite3* db, const QString& path);
    // Waits for a copy in progress and ends the thread.
    void Stop();

private:
    static int AfterCommit(void* self, sqlite3* db, const char* name, int pages);
    void Run();

    sqlite3* m_connection = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
};

} // namespace fibulon
