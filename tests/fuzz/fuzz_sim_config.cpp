// Any KORVEX_SIM text: the parser either gives a configuration the simulator can serve, or the
// one-line error that names the bad item and the accepted form. Anything else aborts.

#include "SimConfig.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
// The error's fixed parts around the bad item, which is shown as at most 80 printable
// characters and "...".
const std::string Opening = "KORVEX_SIM: bad item '";
const std::string Closing = std::string("'; expected ") + sim::AcceptedForm;
constexpr std::size_t LongestItem = 80 + 3;

void Check(bool holds, const char *what, std::string_view text) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_sim_config: %s for input of %zu bytes\n", what, text.size());
    std::abort();
}

bool Printable(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const auto config = sim::ParseSimConfig(text, error);
    if (config) {
        Check(error.empty(), "an error beside a configuration", text);
        for (const auto &device : config->devices)
            Check(!device || device->name.size() <= sim::NameCapacity, "a name too long", text);
        Check(!config->autoSlot || (*config->autoSlot >= 0 && *config->autoSlot < sim::SlotCount),
              "an automatic slot out of range", text);
        Check((config->errorCode == 0) == (config->errorAtScan == 0), "half a scan error", text);
        Check(config->delayMs <= 10'000, "a delay too long", text);
        return 0;
    }
    Check(error.size() > Opening.size() + Closing.size(), "an error too short", text);
    Check(error.compare(0, Opening.size(), Opening) == 0, "an error without its opening", text);
    Check(error.compare(error.size() - Closing.size(), Closing.size(), Closing) == 0,
          "an error without the accepted form", text);
    Check(error.size() <= Opening.size() + LongestItem + Closing.size(), "an error too long", text);
    Check(Printable(error), "an error that is not one printable line", text);
    return 0;
}
