/*
 * Answers window queries by parsing the JSON window file anew each time, so no desktop state lives
 * in the object between calls. read() turns the file into a Desktop, find() picks one window from
 * it, and the queries hand out a field of that. postClose() is the only method that writes: under
 * the mutex it logs the window and then rewrites the file without it. The queries take no lock.
 */
#include "platform/sim/sim_window_system.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"

#include <nlohmann/json.hpp>

namespace zaruza::platform {

using Json = nlohmann::ordered_json;

SimWindowSystem::SimWindowSystem(std::string windowsFile, std::string closeLog)
    : m_file(std::move(windowsFile)), m_log(std::move(closeLog))
{
}

// A missing file counts as an empty desktop, while any other read error is passed on. One
// malformed entry condemns the whole list instead of being dropped, so a mistake in a seeded file
// shows up at the first call.
Result<SimWindowSystem::Desktop> SimWindowSystem::read() const
{
    Desktop desktop;
    auto text = readWholeFile(m_file);
    if (!text.ok())
        return text.kind() == ErrorKind::NotFound ? Result<Desktop>(desktop) : Result<Desktop>(text.error());
    const Json doc = parseBoundedJson(*text).value_or(Json(Json::value_t::discarded));
    const Error damaged = Error::osError("window list " + m_file + " is damaged");
    if (doc.is_discarded() || !doc.is_object())
        return damaged;
    // The contains() test has to come first, because operator[] on a const Json must not be given
    // an absent key. Both null and 0 leave the foreground empty; a negative number or a string is
    // damage.
    if (doc.contains("foreground")) {
        const Json& fg = doc["foreground"];
        if (fg.is_number_unsigned() && fg.get<WindowId>() != 0)
            desktop.foreground = fg.get<WindowId>();
        else if (!fg.is_null() && !(fg.is_number_unsigned() && fg.get<WindowId>() == 0))
            return damaged;
    }
    if (doc.contains("windows")) {
        if (!doc["windows"].is_array())
            return damaged;
        for (const Json& w : doc["windows"]) {
            // The id is the one required field, and 0 is refused because it stands for "no window"
            // in the foreground field.
            if (!w.is_object() || !w.contains("id") || !w["id"].is_number_unsigned() || w["id"].get<WindowId>() == 0)
                return damaged;
            Window win;
            win.id = w["id"].get<WindowId>();
            if (w.contains("pid")) {
                if (!w["pid"].is_number_unsigned())
                    return damaged;
                win.owner.pid = w["pid"].get<std::uint32_t>();
            }
            // Set before "thread" is looked at, so that the pid serves as its default: {"pid":
            // 4242} alone gives thread 4242, and an explicit thread then overwrites it.
            win.owner.thread = win.owner.pid;
            if (w.contains("thread")) {
                if (!w["thread"].is_number_unsigned())
                    return damaged;
                win.owner.thread = w["thread"].get<std::uint32_t>();
            }
            if (w.contains("class")) {
                if (!w["class"].is_string())
                    return damaged;
                win.className = w["class"].get<std::string>();
            }
            // Unlike the other fields, a title of the wrong type is ignored and stays empty.
            if (w.contains("title") && w["title"].is_string())
                win.title = w["title"].get<std::string>();
            if (w.contains("visible")) {
                if (!w["visible"].is_boolean())
                    return damaged;
                win.visible = w["visible"].get<bool>();
            }
            desktop.windows.push_back(std::move(win));
        }
    }
    return desktop;
}

// With duplicate ids the first entry in file order wins.
Result<SimWindowSystem::Window> SimWindowSystem::find(WindowId id) const
{
    auto desktop = read();
    if (!desktop.ok())
        return desktop.error();
    for (const auto& w : desktop->windows) {
        if (w.id == id)
            return w;
    }
    return Error::notFound("the window no longer exists", 1400);
}

// The return type has no room for an error, so an unreadable or damaged file looks the same as a
// desktop without a foreground window.
std::optional<WindowId> SimWindowSystem::foregroundWindow()
{
    auto desktop = read();
    return desktop.ok() ? desktop->foreground : std::nullopt;
}

Result<WindowOwner> SimWindowSystem::owner(WindowId window)
{
    auto w = find(window);
    if (!w.ok())
        return w.error();
    return w->owner;
}

Result<std::vector<WindowId>> SimWindowSystem::topLevelWindows()
{
    auto desktop = read();
    if (!desktop.ok())
        return desktop.error();
    std::vector<WindowId> ids;
    for (const auto& w : desktop->windows)
        ids.push_back(w.id);
    return ids;
}

Result<bool> SimWindowSystem::isVisible(WindowId window)
{
    auto w = find(window);
    if (!w.ok())
        return w.error();
    return w->visible;
}

Result<std::string> SimWindowSystem::className(WindowId window)
{
    auto w = find(window);
    if (!w.ok())
        return w.error();
    return w->className;
}

// Edits the parsed JSON rather than writing a Desktop back, so keys that read() does not know
// survive in the file. read() supplies the checked, defaulted values for the log line.
Status SimWindowSystem::postClose(WindowId window)
{
    std::lock_guard lock(m_mutex);
    auto text = readWholeFile(m_file);
    if (!text.ok())
        return text.kind() == ErrorKind::NotFound ? Status(Error::notFound("the window no longer exists", 1400))
                                                  : Status(text.error());
    auto desktop = read();
    if (!desktop.ok())
        return desktop.error();
    Json doc = parseBoundedJson(*text).value_or(Json(Json::value_t::discarded));
    Json kept = Json::array();
    std::optional<Window> closed;
    for (const Window& w : desktop->windows) {
        // Only the first match is logged, yet the loop below drops every entry with this id.
        if (w.id == window && !closed)
            closed = w;
    }
    if (!closed)
        return Error::notFound("the window no longer exists", 1400);
    for (const Json& w : doc["windows"]) {
        if (w["id"].get<WindowId>() != window)
            kept.push_back(w);
    }
    doc["windows"] = std::move(kept);
    // Keeps the file from naming a foreground window that it no longer lists. An empty optional
    // never equals an id, so nothing is written when there was no foreground.
    if (desktop->foreground == window)
        doc["foreground"] = nullptr;
    Json entry = {
        {"window", closed->id}, {"pid", closed->owner.pid}, {"class", closed->className}, {"title", closed->title}};
    // Logging comes before the rewrite, so a failed append returns with the window list untouched.
    if (auto s = appendLine(m_log, entry.dump(-1, ' ', false, Json::error_handler_t::replace)); !s.ok())
        return s;
    return writeFileAtomically(m_file, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace zaruza::platform
