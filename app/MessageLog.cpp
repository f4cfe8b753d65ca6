/*
 * Moves log entries from any thread through a mutex-guarded inbox into the main thread's bounded
 * deque. It also tracks which entry the message line shows and how far it has faded. post and
 * collect are the only users of the lock; userActed and line work on the line state that collect
 * set.
 */
#include "MessageLog.h"

#include <ctime>

std::string MessageEntry::timedText() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills a tm owned by the caller instead of a shared static one.
    localtime_r(&t, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    std::string out = std::string(clock) + " " + ofLogLevelName(level) + " ";
    if (!source.empty()) out += source + ": ";
    return out + text;
}

void MessageLog::post(ofLogLevel level, const std::string& source, const std::string& text) {
    MessageEntry entry{std::chrono::system_clock::now(), level, source, text};
    std::lock_guard<std::mutex> lock(inboxMutex_);
    // The inbox holds no more than the log would keep: a thread logging in
    // a loop between two frames cannot grow it without bound.
    if (inbox_.size() >= capacity) inbox_.erase(inbox_.begin());
    inbox_.push_back(std::move(entry));
}

void MessageLog::collect(uint64_t nowMs) {
    {
        std::unique_lock<std::mutex> lock(inboxMutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;
        // The swap takes the whole inbox under the lock and leaves it empty, since taken_ was
        // cleared after the last pass; the loop below runs without the lock.
        taken_.swap(inbox_);
    }
    for (MessageEntry& entry : taken_) {
        const bool errorStands = line_ && lineStanding_;
        // An entry of equal or higher level replaces a standing error. A warning during a standing
        // error only goes to the log.
        if (!errorStands || entry.level >= line_->level) {
            line_ = entry;
            lineSince_ = nowMs;
            lineStanding_ = entry.level >= OF_LOG_ERROR;
        }
        if (entries_.size() >= capacity) entries_.pop_front();
        entries_.push_back(std::move(entry));
    }
    taken_.clear();
}

void MessageLog::userActed(uint64_t nowMs) {
    if (!line_ || !lineStanding_) return;
    lineStanding_ = false;
    // Back-dates lineSince_ by holdMs, so line() sees an age of holdMs at once and starts the
    // fade; clamped at 0 near the program's start.
    lineSince_ = nowMs > holdMs ? nowMs - holdMs : 0;  // fades at once
}

std::optional<MessageLog::Line> MessageLog::line(uint64_t nowMs) const {
    if (!line_) return std::nullopt;
    if (lineStanding_) return Line{*line_, 1};
    const uint64_t age = nowMs > lineSince_ ? nowMs - lineSince_ : 0;
    if (age >= holdMs + fadeMs) return std::nullopt;
    // Example: an age of 4500 ms gives 1 - 500/1000 = 0.5.
    const float opacity = age <= holdMs ? 1.0f : 1.0f - float(age - holdMs) / float(fadeMs);
    return Line{*line_, opacity};
}
