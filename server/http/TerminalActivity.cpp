/*
 * Keeps, per terminal and in memory under a mutex, the time of the last request and the last
 * error. Note only updates a slot and flags it. Flush takes the flagged entries and clears their
 * flags under the lock, then writes them outside the lock in one transaction. The upsert it uses
 * keeps newer times already stored, and if the transaction throws, the entries are flagged again.
 */
#include "http/TerminalActivity.h"

#include "storage/Database.h"

#include <stdexcept>

namespace kalvo_server {

namespace {

// Texts come from refusals that may echo what an operator typed; the page escapes them, the table
// keeps them short.
constexpr std::size_t MaxErrorText = 200;

// A newer row of another process stays; the error columns move together.
constexpr const char* Upsert =
    "INSERT INTO terminal_activity (terminal_id, last_request_at, error_at, error_status, error_code,"
    " error_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (terminal_id) DO UPDATE SET"
    " last_request_at = CASE WHEN excluded.last_request_at > terminal_activity.last_request_at"
    " THEN excluded.last_request_at ELSE terminal_activity.last_request_at END,"
    " error_status = CASE WHEN excluded.error_at >= COALESCE(terminal_activity.error_at, '')"
    " THEN excluded.error_status ELSE terminal_activity.error_status END,"
    " error_code = CASE WHEN excluded.error_at >= COALESCE(terminal_activity.error_at, '')"
    " THEN excluded.error_code ELSE terminal_activity.error_code END,"
    " error_text = CASE WHEN excluded.error_at >= COALESCE(terminal_activity.error_at, '')"
    " THEN excluded.error_text ELSE terminal_activity.error_text END,"
    " error_at = CASE WHEN excluded.error_at >= COALESCE(terminal_activity.error_at, '')"
    " THEN excluded.error_at ELSE terminal_activity.error_at END";

// Cut at a character's start, so the text stays valid UTF-8.
std::string Shortened(std::string_view text) {
    // For example, if a two-byte character spans bytes 199 and 200, byte 200 is a continuation
    // byte, end steps back to 199, and 199 bytes are kept. Reading text[200] is within range
    // because the text is longer than 200 bytes.
    if (text.size() <= MaxErrorText)
        return std::string(text);
    std::size_t end = MaxErrorText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace

void TTerminalActivity::Note(std::int64_t terminalId, TClock::TTime at, int status, int errCode,
                             std::string_view message) {
    const std::lock_guard<std::mutex> lock(FMutex);
    TSlot& slot = FSlots[terminalId];
    slot.Entry.TerminalId = terminalId;
    // Notes that arrive out of order never move LastRequest back.
    if (at > slot.Entry.LastRequest)
        slot.Entry.LastRequest = at;
    // A reply with status 0 and code 0 leaves the earlier error in place; an error replaces all of
    // the earlier one.
    if (status != 0 || errCode != 0)
        slot.Entry.LastError = TError{at, status, errCode, Shortened(message)};
    slot.Changed = true;
}

void TTerminalActivity::Flush(TDatabase& db) {
    // The flags are cleared before the write, so a Note made during the write flags the slot again
    // for the next flush.
    const std::vector<TEntry> changed = TakeChanged();
    if (changed.empty())
        return;
    try {
        db.InTransaction([&] {
            for (const TEntry& e : changed)
                Write(db, e);
        });
    } catch (...) {
        // Only the flags are set again; each slot keeps whatever newer values were noted since.
        MarkChanged(changed);
        throw;
    }
}

std::vector<TTerminalActivity::TEntry> TTerminalActivity::TakeChanged() {
    const std::lock_guard<std::mutex> lock(FMutex);
    std::vector<TEntry> changed;
    for (auto& [id, slot] : FSlots) {
        if (!slot.Changed)
            continue;
        changed.push_back(slot.Entry);
        slot.Changed = false;
    }
    return changed;
}

void TTerminalActivity::MarkChanged(const std::vector<TEntry>& entries) {
    const std::lock_guard<std::mutex> lock(FMutex);
    for (const TEntry& e : entries)
        FSlots[e.TerminalId].Changed = true;
}

void TTerminalActivity::Write(TDatabase& db, const TEntry& e) {
    TStatement& q = db.Query(Upsert);
    q.Bind(1, e.TerminalId).Bind(2, TClock::Format(e.LastRequest));
    // Without an error, the error columns are bound NULL. In the upsert, a NULL error_at fails the
    // >= test, so an existing row keeps its stored error.
    if (e.LastError)
        q.Bind(3, TClock::Format(e.LastError->At))
            .Bind(4, e.LastError->Status)
            .Bind(5, e.LastError->Code)
            .Bind(6, e.LastError->Text);
    else
        q.BindNull(3).BindNull(4).BindNull(5).BindNull(6);
    q.Run();
}

} // namespace kalvo_server
