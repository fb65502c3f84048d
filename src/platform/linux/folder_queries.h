#pragma once

// What a tree removal needs of the folders it empties: a folder's whole listing, and the mode
// and size of its entries, which a worker thread can query ahead of the removal.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zaruza::platform {

// Every entry of an open folder whose name is one Windows path component, with the type and
// inode the listing gives, names kept in one buffer. A large folder is sorted by inode, the
// order in which the file system reaches its entries fastest (and the order rm takes from
// 10,000 entries on).
struct FolderListing {
    struct Item {
        ino64_t inode;
        std::uint32_t offset;  // of the name in `names`
        unsigned char type;  // DT_DIR, DT_REG, ..., or DT_UNKNOWN
    };
    std::string names;  // each name followed by a NUL
    std::vector<Item> items;

    bool read(int fd);
    const char* name(std::size_t i) const { return names.data() + items[i].offset; }

    static constexpr std::size_t kSorted = 10000;
};

// What a removal needs to know of an entry that is not a folder.
struct EntryState {
    mode_t mode = 0;
    std::uint64_t size = 0;
};

// The entry's own mode and size (links not followed); false when it cannot be read.
bool queryEntry(int dirfd, const char* name, EntryState& out);

// The modes and sizes of the entries of the folder a removal is in, queried ahead of it on a
// thread of its own: a system call costs about a microsecond in a virtual machine, a fifth of
// an unlink, and this way the unlinks need not wait for one query each. The removal takes
// what the thread has read, or queries the entry itself; the thread skips what the removal
// has passed. One thread serves a whole removal, always on the folder the removal is in.
class QueryWorker {
public:
    // One folder's queries; the folder and its listing must outlive it.
    class Job {
    public:
        Job(int dirfd, const FolderListing& listing);
        // Entry `i`'s state, from the thread when it got there first.
        bool get(std::size_t i, EntryState& out);

    private:
        friend class QueryWorker;
        enum : int { kPending, kRead, kFailed };
        struct Slot {
            std::atomic<int> state{kPending};
            EntryState entry;
        };
        // Queries ahead until done (true) or until the turn changes.
        bool fill(const std::atomic<unsigned>& turn, unsigned mine);

        int m_fd;
        const FolderListing& m_listing;
        // Each slot is written once, by the thread, and published through its state before
        // the removal reads it.
        std::vector<Slot> m_slots;
        std::atomic<std::size_t> m_reached{0};  // entries the removal has taken
        std::size_t m_filled = 0;  // entries the thread has passed; the thread's own
    };

    QueryWorker();
    ~QueryWorker();
    QueryWorker(const QueryWorker&) = delete;
    QueryWorker& operator=(const QueryWorker&) = delete;

    // The removal is now in this folder (or in none).
    void workOn(Job* job);
    // Once this returns the thread no longer touches `job`.
    void release(Job* job);

    // Entries to query in one folder from which a removal starts a worker.
    static constexpr std::size_t kWorthIt = 64;

private:
    void run();

    // How long the thread stays awake for the next folder: it usually comes within the time
    // one folder takes to empty, and waking up in a virtual machine can take as long.
    static constexpr std::chrono::milliseconds kAwake{2};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Job* m_job = nullptr;  // the folder to work on
    Job* m_busy = nullptr;  // the folder the thread is working on
    std::atomic<unsigned> m_turn{0};  // changes whenever m_job does
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace zaruza::platform
