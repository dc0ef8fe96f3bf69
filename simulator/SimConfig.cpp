/*
 * Turns the simulator's settings text into a SimConfig, or into one error line. ParseSimConfig
 * cuts the text at each ';' and hands each non-blank piece to ApplyItem, which picks the setting
 * by its key and writes it into the one SimConfig being built. The first bad item ends the parse
 * and the partly filled config is dropped, so callers get all of the settings or none. Items apply
 * in order, so a repeated setting takes its last value.
 */
#include "SimConfig.h"

#include <charconv>

namespace sim {

// The limits in this text are written by hand: keep them in step with MaxDelayMs, NameCapacity and
// ParseSlot.
const char AcceptedForm[] =
    "items separated by ';': slot<0-7>=<product id>[:<name of up to 256 characters>], "
    "auto=<0-7|none>, error=<non-zero code>@<scan number from 1>, delay=<ms, at most 10000>, "
    "record=<file to write each scan's start time to>";

namespace {

constexpr std::uint32_t MaxDelayMs = 10'000;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Decimal, or hexadecimal after 0x; the whole text must be the number.
template <typename Number> std::optional<Number> ParseNumber(std::string_view text) {
    int base = 10;
    // The size test leaves a bare "0x" to the decimal path, where from_chars stops at the x and
    // the whole text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return std::nullopt;
    Number value{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars reports a value too big for Number in status, and trailing characters by an end
    // short of the text's: 12ms stops after 12 and is refused.
    if (status != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> ParseSlot(std::string_view text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '7')
        return std::nullopt;
    return text[0] - '0';
}

// Applies one "key=value" item; false when it is malformed.
bool ApplyItem(std::string_view item, SimConfig &config, bool &autoGiven) {
    const auto equals = item.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view key = Trim(item.substr(0, equals));
    const std::string_view value = item.substr(equals + 1);

    if (key.size() == 5 && key.substr(0, 4) == "slot") {
        const auto slot = ParseSlot(key.substr(4));
        if (!slot)
            return false;
        // Only the first colon splits, so a name may hold further colons; it is kept untrimmed,
        // spaces included. Without a colon, find gives npos and substr takes the whole value as
        // the id.
        const auto colon = value.find(':');
        const auto productId = ParseNumber<std::uint32_t>(Trim(value.substr(0, colon)));
        if (!productId)
            return false;
        SimDevice device{*productId, {}};
        if (colon != std::string_view::npos) {
            const std::string_view name = value.substr(colon + 1);
            if (name.size() > NameCapacity)
                return false;
            device.name.assign(name);
        }
        config.devices[*slot] = device;
        return true;
    }
    if (key == "auto") {
        const std::string_view slotText = Trim(value);
        // Set even for none, so that ParseSimConfig does not then fall back to the first device.
        autoGiven = true;
        if (slotText == "none") {
            config.autoSlot.reset();
            return true;
        }
        config.autoSlot = ParseSlot(slotText);
        return config.autoSlot.has_value();
    }
    if (key == "error") {
        const auto at = value.find('@');
        if (at == std::string_view::npos)
            return false;
        const auto code = ParseNumber<std::uint32_t>(Trim(value.substr(0, at)));
        const auto scan = ParseNumber<std::uint64_t>(Trim(value.substr(at + 1)));
        if (!code || *code == 0 || !scan || *scan == 0)
            return false;
        config.errorCode = *code;
        config.errorAtScan = *scan;
        return true;
    }
    if (key == "delay") {
        const auto delay = ParseNumber<std::uint32_t>(Trim(value));
        if (!delay || *delay > MaxDelayMs)
            return false;
        config.delayMs = *delay;
        return true;
    }
    if (key == "record") {
        const std::string_view path = Trim(value);
        if (path.empty())
            return false;
        config.recordPath.assign(path);
        return true;
    }
    return false;
}

// Keeps an error line to one readable line whatever the bad item holds.
std::string Printable(std::string_view text) {
    constexpr std::size_t Longest = 80;
    std::string shown;
    // Bytes from 0x80 up fail this test whether char is signed or not, so each byte of a non-ASCII
    // UTF-8 character shows as one '?'.
    for (const char c : text.substr(0, Longest))
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > Longest)
        shown += "...";
    return shown;
}

} // namespace

SimConfig DefaultConfig() {
    SimConfig config;
    config.devices[0] = SimDevice{0x8070, "Simulated ADC"};
    config.autoSlot = 0;
    return config;
}

std::optional<SimConfig> ParseSimConfig(std::string_view text, std::string &error) {
    SimConfig config;
    bool autoGiven = false;
    while (!text.empty()) {
        const auto end = text.find(';');
        const std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (Trim(item).empty())
            continue;
        if (!ApplyItem(item, config, autoGiven)) {
            error = "KORVEX_SIM: bad item '" + Printable(item) + "'; expected " + AcceptedForm;
            return std::nullopt;
        }
    }
    // With no auto item the lowest occupied slot is taken: devices at slots 5 and 2 give 2. An
    // empty text leaves no device and no automatic slot.
    if (!autoGiven) {
        for (int slot = 0; slot < SlotCount && !config.autoSlot; ++slot)
            if (config.devices[slot])
                config.autoSlot = slot;
    }
    return config;
}

} // namespace sim
