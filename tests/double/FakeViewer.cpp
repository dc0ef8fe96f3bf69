// Stands in for the recording viewer beside a test program: writes the arguments it was started
// with, one a line, to the file named by ADCVIEW_FAKE_VIEWER_OUT, and ends at once.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    const char *out = std::getenv("ADCVIEW_FAKE_VIEWER_OUT");
    if (!out)
        return 1;
    // Written aside, then renamed: the test never reads half of it.
    const std::string partial = std::string(out) + ".partial";
    {
        std::ofstream file(partial, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            file << argv[i] << '\n';
    }
    return std::rename(partial.c_str(), out) == 0 ? 0 : 1;
}
