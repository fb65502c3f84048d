// One stand-in for the Windows command-line tools, installed in a test's folder under the
// names "powercfg", "netsh", "powershell", "powershell.exe" and "explorer.exe". It picks its
// part from the name it was started under and keeps its files in ZARUZA_FAKE_TOOL_DIR, or
// else in the folder it lies in:
//
//   calls.log            every call appended as: "<count>\n" then "<length>:<bytes>\n" per
//                        argument, the tool name first; so arguments arrive exactly
//   <tool>.behaviour     optional "key=value" lines: exit=N (exit code), sleep_ms=N (wait
//                        before answering; a hang when large), ignore_term=1, denied=1 (the
//                        tool's access-denied answer), elevation=1 (netsh: needs elevation),
//                        grandchild_ms=N (leave a process that holds the output open),
//                        endless=out|err (write to that stream without end),
//                        sleep_if=ARG (sleep_ms only for a call with an argument equal
//                        to ARG, letters in any case), sleep_after_change=1 (the sleep comes
//                        after the tool changed its state, before it answers),
//                        note_signals=1 (write the "SigBlk" and "SigIgn" lines of its own
//                        /proc status, as it started, to <tool>.signals),
//                        note_fds=1 (write each descriptor it started with, as "N target"
//                        lines, to <tool>.fds)
//   <tool>.stdout/.stderr optional exact bytes written instead of the tool's own output
//   powercfg.state       the active power scheme GUID; "unreadable" makes /getactivescheme fail
//   powercfg behaviour   scheme_min=unchanged (a machine without the High performance plan that
//                        accepts the switch silently), scheme_min=missing (one that refuses it),
//                        scheme_min=unreadable (the plan cannot be read after the switch)
//   netsh.state          "<auto-tuning level> <rss state>"
//
// Without a behaviour file each tool answers in the format of the real one.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The GUIDs stand in lower case because powercfg() lower-cases the argument of /setactive before
// comparing it with them; a capital letter here would make that plan be refused as invalid.
const char* const kBalanced = "381b4222-f694-41f0-9685-ff5bb260df2e";
const char* const kHighPerformance = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
const char* const kPowerSaver = "a1841308-3541-4fab-bc81-f71556f20b4a";

// Both are set at the start of main before anything else runs: path() builds every file name from
// g_dir, and g_tool picks the files and the answer that belong to this call.
std::string g_dir;
std::string g_tool;

std::string lower(std::string s)
{
    // std::tolower is defined only for values of unsigned char and EOF, so a plain char holding a
    // byte above 127 has to be cast first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string path(const std::string& name) { return g_dir + "/" + name; }

// False means the file could not be opened, and `out` then keeps its old value. An empty file
// gives true and an empty string, so main can tell "no override" from "print nothing".
bool readFile(const std::string& p, std::string& out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Writes beside the target and renames over it, so a reader in another process finds either the
// old content or the new, not a half-written file.
void writeFile(const std::string& p, const std::string& bytes)
{
    const std::string tmp = p + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The stream was flushed and closed by the end of the block above; renaming earlier could put
    // a still empty file in place.
    std::rename(tmp.c_str(), p.c_str());
}

// A write to a pipe may take only part of the bytes, so the loop goes on from `done`. On an error
// the rest is dropped without a report.
void writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// The count includes the tool name: `powercfg /getactivescheme` is logged as "2", "8:powercfg" and
// "16:/getactivescheme", each on its line. The byte lengths let a reader take back arguments that
// contain newlines or colons.
void recordCall(int argc, char** argv)
{
    std::string rec = std::to_string(argc) + "\n";
    rec += std::to_string(g_tool.size()) + ":" + g_tool + "\n";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        rec += std::to_string(a.size()) + ":" + a + "\n";
    }
    // O_APPEND puts each write at the current end of the file, so calls running at once do not
    // overwrite each other's records.
    const int fd = ::open(path("calls.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeAll(fd, rec);  // one write: records of concurrent calls do not interleave
        ::close(fd);
    }
}

// A missing file gives an empty map, which leaves every option off. Lines without "=" are skipped,
// and the last of several equal keys wins.
std::map<std::string, std::string> behaviour()
{
    std::map<std::string, std::string> b;
    std::string text;
    if (!readFile(path(g_tool + ".behaviour"), text))
        return b;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the "\n"; with "\r" left on, "denied=1" from a CRLF file would not
        // compare equal to "1".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the first "=" splits, so a value may hold more of them: "sleep_if=rss=disabled"
        // gives the key "sleep_if" and the value "rss=disabled".
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            b[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return b;
}

// What a tool prints and its exit code. main may still replace each of the three before they go
// out.
struct Answer {
    std::string out, err;
    int code = 0;
};

// Checks the 8-4-4-4-12 form: 32 hex digits and 4 dashes make 36 characters. A state file ending
// in a newline has 37 and fails, so powercfg() falls back to Balanced.
bool isGuid(const std::string& s)
{
    if (s.size() != 36)
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
    }
    return true;
}

std::string schemeName(const std::string& guid)
{
    if (guid == kBalanced)
        return "Balanced";
    if (guid == kHighPerformance)
        return "High performance";
    if (guid == kPowerSaver)
        return "Power saver";
    return "Custom";
}

// The active plan lives in powercfg.state, so a switch made by one process is seen by the next.
// `denied` affects only /setactive; reading the plan still works.
Answer powercfg(const std::vector<std::string>& args, bool denied, const std::string& schemeMin)
{
    std::string active;
    const bool stored = readFile(path("powercfg.state"), active);
    // Has to be noted before the fallback below, which replaces any text that is not a GUID, this
    // marker included, with Balanced.
    const bool unreadable = stored && active == "unreadable";
    if (!stored || !isGuid(active))
        active = kBalanced;
    const std::string invalid = "Invalid Parameters -- try \"/?\" for help\r\n";
    if (args.size() == 1 && lower(args[0]) == "/getactivescheme") {
        if (unreadable)
            return {"Unable to perform operation. An unexpected error (0x1f) has occurred: A device attached to the "
                    "system is not functioning.\r\n",
                    "", 1};
        return {"Power Scheme GUID: " + active + "  (" + schemeName(active) + ")\r\n", "", 0};
    }
    if (args.size() == 2 && lower(args[0]) == "/setactive") {
        if (denied)
            return {"", "Unable to perform operation. An unexpected error (0x5) has occurred: Access is denied.\r\n",
                    1};
        const std::string target = lower(args[1]);
        std::string guid;
        // These special cases come before the normal mapping, which would otherwise perform the
        // switch. Here the exit code is 0 but nothing is written, so only a later /getactivescheme
        // shows that the old plan is still active.
        if (target == "scheme_min" && schemeMin == "unchanged")
            return {"", "", 0};
        if (target == "scheme_min" && schemeMin == "missing")
            return {"Unable to perform operation. An unexpected error (0x65b) has occurred: The power scheme, subgroup "
                    "or setting specified does not exist.\r\n",
                    "", 1};
        // The switch itself reports success; the failure appears at the next /getactivescheme and
        // lasts until another /setactive overwrites the marker.
        if (target == "scheme_min" && schemeMin == "unreadable") {
            writeFile(path("powercfg.state"), "unreadable");
            return {"", "", 0};
        }
        // The aliases speak of power saving, not of power: minimum saving is High performance, and
        // maximum saving is Power saver.
        if (target == "scheme_min")
            guid = kHighPerformance;
        else if (target == "scheme_max")
            guid = kPowerSaver;
        else if (target == "scheme_balanced")
            guid = kBalanced;
        else if (target == kBalanced || target == kHighPerformance || target == kPowerSaver)
            guid = target;
        else
            return {invalid, "", 1};
        writeFile(path("powercfg.state"), guid);
        return {"", "", 0};
    }
    return {invalid, "", 1};
}

Answer netsh(const std::vector<std::string>& args, bool denied)
{
    std::string level = "normal", rss = "enabled";
    std::string state;
    // Without a file the defaults above stand. A file with just "disabled" sets the level and
    // leaves rss at "enabled", since the second read finds nothing and does not touch it.
    if (readFile(path("netsh.state"), state)) {
        std::istringstream in(state);
        in >> level >> rss;
    }
    // Matching uses this lower-case copy; `args` keeps the caller's spelling for the error text at
    // the end.
    std::vector<std::string> low;
    for (const auto& a : args)
        low.push_back(lower(a));
    // Compares only the leading words, so each caller adds its own check of the total count. The
    // size test comes first to keep low[i++] in range.
    const auto prefix = [&](std::initializer_list<const char*> words) {
        if (low.size() < words.size())
            return false;
        std::size_t i = 0;
        for (const char* w : words)
            if (low[i++] != w)
                return false;
        return true;
    };
    if (prefix({"interface", "tcp", "show", "global"}) && low.size() == 4) {
        std::string out = "Querying active state...\r\n\r\nTCP Global Parameters\r\n"
                          "----------------------------------------------\r\n";
        out += "Receive-Side Scaling State          : " + rss + "\r\n";
        out += "Receive Window Auto-Tuning Level    : " + level + "\r\n";
        out += "Add-On Congestion Control Provider  : default\r\n"
               "ECN Capability                      : disabled\r\n"
               "RFC 1323 Timestamps                 : disabled\r\n"
               "Initial RTO                         : 1000\r\n"
               "Receive Segment Coalescing State    : enabled\r\n"
               "Non Sack Rtt Resiliency             : disabled\r\n"
               "Max SYN Retransmissions             : 4\r\n"
               "Fast Open                           : enabled\r\n"
               "Fast Open Fallback                  : enabled\r\n"
               "HyStart                             : enabled\r\n"
               "Proportional Rate Reduction         : enabled\r\n"
               "Pacing Profile                      : off\r\n\r\n";
        return {out, "", 0};
    }
    if (prefix({"interface", "tcp", "set", "global"}) && low.size() > 4) {
        if (denied)
            return {"The requested operation requires elevation (Run as administrator).\r\n\r\n", "", 1};
        // Changes gather in copies and are saved once after the loop, so a bad option leaves the
        // state as it was: "rss=disabled foo=1" fails and writes nothing. An option not given
        // keeps its value: "normal enabled" with "rss=disabled" becomes "normal disabled".
        std::string newLevel = level, newRss = rss;
        for (std::size_t i = 4; i < low.size(); ++i) {
            const auto eq = low[i].find('=');
            // Without "=", `eq` is npos and the whole word becomes the key with an empty value,
            // which ends in the error branch below.
            const std::string key = low[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : low[i].substr(eq + 1);
            if (key == "autotuninglevel"
                && (value == "disabled" || value == "highlyrestricted" || value == "restricted" || value == "normal"
                    || value == "experimental"))
                newLevel = value;
            else if (key == "rss" && (value == "enabled" || value == "disabled"))
                newRss = value;
            else
                return {"Set global command failed on IPv4 The parameter is incorrect.\r\n\r\n", "", 1};
        }
        writeFile(path("netsh.state"), newLevel + " " + newRss);
        return {"Ok.\r\n\r\n", "", 0};
    }
    std::string joined;
    for (const auto& a : args)
        joined += (joined.empty() ? "" : " ") + a;
    return {"The following command was not found: " + joined + ".\r\n", "", 1};
}

// Does not look at the arguments: any call gets the same one-line JSON report. A test that needs
// other values supplies them through the .stdout file.
Answer powershellHealth(bool denied)
{
    if (denied)
        return {"", "Access is denied.\r\n", 1};
    return {"{\"AntivirusPresent\":true,\"AntivirusActive\":true,\"FirewallEnabled\":true,\"DiskHealth\":[\"Healthy\"],"
            "\"RebootPending\":false,\"UnexpectedShutdowns\":0,\"WheaSevere\":0,\"WheaCorrected\":0}\r\n",
            "", 0};
}

// Success prints nothing, so the caller has only the exit code to go by.
Answer powershellRemoval(bool denied)
{
    if (denied)
        return {"", "Remove-AppxPackage : Access is denied.\r\n", 1};
    return {"", "", 0};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string self = argc > 0 && argv[0] ? argv[0] : "";
    // The name comes from argv[0], not from the executable's path, so whoever starts the process
    // chooses the part: "/tmp/t/netsh" gives "netsh".
    g_tool = self.substr(self.rfind('/') == std::string::npos ? 0 : self.rfind('/') + 1);
    if (const char* dir = std::getenv("ZARUZA_FAKE_TOOL_DIR"); dir && *dir) {
        g_dir = dir;
    } else {
        char buf[PATH_MAX];
        // readlink does not end the text with a null byte, so the string is built from the
        // returned length.
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(".");
        g_dir = exe.substr(0, exe.rfind('/') == std::string::npos ? 0 : exe.rfind('/'));
        if (g_dir.empty())
            g_dir = "/";
    }

    // Logged before any behaviour applies, so a call that hangs or is killed later still shows up
    // in calls.log.
    recordCall(argc, argv);
    // Options are tested with count() before b[...] is read, because operator[] adds a missing
    // key. For "endless", "grandchild_ms" and "exit", mere presence switches the option on.
    auto b = behaviour();
    // Comes before ignore_term is applied, so the SigIgn line shows what was inherited from the
    // starter and not this tool's own change.
    if (b.count("note_signals") && b["note_signals"] == "1") {
        std::string status, lines;
        readFile("/proc/self/status", status);
        std::istringstream in(status);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0)
                lines += line + "\n";
        }
        writeFile(path(g_tool + ".signals"), lines);
    }
    if (b.count("note_fds") && b["note_fds"] == "1") {
        std::string lines;
        if (DIR* fds = ::opendir("/proc/self/fd")) {
            // Listing the folder opens a descriptor of its own, which was not there at the start
            // and is left out of the notes.
            const int own = ::dirfd(fds);
            while (const dirent* entry = ::readdir(fds)) {
                if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                    continue;
                char target[PATH_MAX];
                const ssize_t n = ::readlinkat(own, entry->d_name, target, sizeof target - 1);
                lines += std::string(entry->d_name) + " " + std::string(target, n > 0 ? std::size_t(n) : 0) + "\n";
            }
            ::closedir(fds);
        }
        writeFile(path(g_tool + ".fds"), lines);
    }
    if (b.count("ignore_term") && b["ignore_term"] == "1")
        ::signal(SIGTERM, SIG_IGN);
    // The parent does not wait for this process: it answers and exits while a reader of the pipe
    // sees no end of file until `ms` has passed. _exit leaves without running the exit handlers
    // copied from the parent.
    if (b.count("grandchild_ms")) {
        const long ms = std::strtol(b["grandchild_ms"].c_str(), nullptr, 10);
        if (::fork() == 0) {  // inherits stdout and stderr, holding the pipes open
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            _exit(0);
        }
    }
    // No answer is ever reached from here; the process runs until a signal ends it. Any value
    // other than "err" writes to stdout.
    if (b.count("endless")) {
        const int fd = b["endless"] == "err" ? 2 : 1;
        const std::string block(65536, 'y');
        for (;;)
            writeAll(fd, block);
    }
    bool sleeps = b.count("sleep_ms") > 0;
    // sleep_if only narrows sleep_ms and does nothing without it. The whole argument must match,
    // and the tool name is not compared.
    if (sleeps && b.count("sleep_if")) {
        const std::string wanted = lower(b["sleep_if"]);
        sleeps = std::any_of(argv + 1, argv + argc, [&wanted](const char* a) { return lower(a) == wanted; });
    }
    const bool sleepsLate = b.count("sleep_after_change") && b["sleep_after_change"] == "1";
    const auto sleep = [&b] {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(b["sleep_ms"].c_str(), nullptr, 10)));
    };
    // A caller that gives up during this early sleep and kills the tool leaves the state file
    // unchanged; with the late sleep the change is already saved.
    if (sleeps && !sleepsLate)
        sleep();

    // Both keys lead to the same refusal, and each tool function words it in its own way.
    const bool denied = (b.count("denied") && b["denied"] == "1") || (b.count("elevation") && b["elevation"] == "1");
    std::vector<std::string> args(argv + 1, argv + argc);
    Answer a;
    if (g_tool == "powercfg")
        a = powercfg(args, denied, b.count("scheme_min") ? b["scheme_min"] : std::string());
    else if (g_tool == "netsh")
        a = netsh(args, denied);
    else if (g_tool == "powershell.exe")
        a = powershellHealth(denied);
    else if (g_tool == "powershell")
        a = powershellRemoval(denied);
    else if (g_tool == "explorer.exe")
        a = {"", "", 0};
    else
        a = {"", g_tool + ": unknown stand-in name\n", 2};

    if (sleeps && sleepsLate)
        sleep();
    // The overrides replace only what is reported, after the tool has done its work: with
    // "exit=5", a valid powercfg /setactive still saves the new plan and then exits with 5.
    std::string bytes;
    if (readFile(path(g_tool + ".stdout"), bytes))
        a.out = bytes;
    if (readFile(path(g_tool + ".stderr"), bytes))
        a.err = bytes;
    if (b.count("exit"))
        a.code = static_cast<int>(std::strtol(b["exit"].c_str(), nullptr, 10));
    writeAll(1, a.out);
    writeAll(2, a.err);
    return a.code;
}
