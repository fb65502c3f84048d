/*
 * Lists a folder through its descriptor and reads its entries' modes and sizes, partly on a helper
 * thread that runs ahead of the removal. The removal posts a Job with workOn, takes states from it
 * with get, and has to call release before the Job or its listing goes away. Each post or
 * withdrawal raises m_turn, which is how a running fill learns to stop. The mutex guards m_job and
 * m_busy, while slot contents pass between the threads through each slot's atomic state alone.
 */
#include "platform/linux/folder_queries.h"

#include "platform/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace zaruza::platform {

bool FolderListing::read(int fd)
{
    alignas(8) char buffer[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            // Advanced before the name check, so that a skipped entry cannot stall the loop.
            at += e->d_reclen;
            if (!winpath::isComponent(e->d_name))
                continue;  // never listed, so never removed either
            // The offset is taken before the name goes in: after "ab" and its NUL the next name
            // starts at 3.
            items.push_back({e->d_ino, static_cast<std::uint32_t>(names.size()), e->d_type});
            names.append(e->d_name).push_back('\0');
        }
    }
    if (items.size() > kSorted)
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.inode < b.inode; });
    return true;
}

bool queryEntry(int dirfd, const char* name, EntryState& out)
{
    struct statx sx {};
    if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MODE | STATX_SIZE, &sx)
        != 0)
        return false;
    out = {sx.stx_mode, sx.stx_size};
    return true;
}

QueryWorker::Job::Job(int dirfd, const FolderListing& listing)
    : m_fd(dirfd), m_listing(listing), m_slots(listing.items.size())
{
}

bool QueryWorker::Job::get(std::size_t i, EntryState& out)
{
    // Moves the thread past this entry: for i = 4 it stores 5, and fill goes on no lower than
    // that. Relaxed is enough, since this only steers the thread and carries no data.
    m_reached.store(i + 1, std::memory_order_relaxed);
    const Slot& slot = m_slots[i];
    switch (slot.state.load(std::memory_order_acquire)) {
    case kRead:
        out = slot.entry;
        return true;
    case kFailed:
        return false;
    default:
        // Still pending: the removal does not wait, even if the thread is querying this very
        // entry. At worst it is queried twice; the slot is left for the thread to write.
        return queryEntry(m_fd, m_listing.name(i), out);
    }
}

bool QueryWorker::Job::fill(const std::atomic<unsigned>& turn, unsigned mine)
{
    // The thread comes back to a folder once the removal leaves a sub-folder of it: it goes
    // on from where it or the removal got to, never over a slot it has read already.
    for (;;) {
        const std::size_t i = std::max(m_filled, m_reached.load(std::memory_order_relaxed));
        if (i >= m_slots.size())
            return true;
        if (turn.load(std::memory_order_relaxed) != mine)
            return false;
        m_filled = i + 1;
        if (m_listing.items[i].type == DT_DIR)
            continue;
        Slot& slot = m_slots[i];
        const bool read = queryEntry(m_fd, m_listing.name(i), slot.entry);
        slot.state.store(read ? kRead : kFailed, std::memory_order_release);
    }
}

QueryWorker::QueryWorker()
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (...) {
        // No thread: the removal queries every entry itself.
    }
}

QueryWorker::~QueryWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_job = nullptr;
        ++m_turn;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void QueryWorker::workOn(Job* job)
{
    {
        std::lock_guard lock(m_mutex);
        m_job = job;
        ++m_turn;
    }
    m_wake.notify_all();
}

void QueryWorker::release(Job* job)
{
    std::unique_lock lock(m_mutex);
    if (m_job == job) {
        m_job = nullptr;
        ++m_turn;
    }
    // The thread may still be inside one query for `job`, even when m_job has moved on. The
    // changed turn ends fill at its next entry, and run then clears m_busy and notifies.
    m_wake.wait(lock, [&] { return m_busy != job; });
}

void QueryWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_quit && !m_job) {
            const unsigned seen = m_turn.load();
            // The lock is dropped while polling, or workOn could not post the next folder.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kAwake;
            while (m_turn.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
        m_wake.wait(lock, [&] { return m_quit || m_job; });
        if (m_quit)
            return;
        Job* job = m_job;
        const unsigned turn = m_turn.load();
        m_busy = job;
        lock.unlock();
        const bool done = job->fill(m_turn, turn);
        lock.lock();
        m_busy = nullptr;
        // With a changed turn m_job may already name another folder, which must not be cleared
        // here.
        if (done && m_turn.load() == turn)
            m_job = nullptr;  // nothing left here: wait for the next folder
        m_wake.notify_all();
    }
}

}  // namespace zaruza::platform
