// What a screen reader on Windows reads from a running program through UI Automation's client API:
// the tree under a top-level window found by its title, or one element in it pressed through its
// Invoke pattern. The tests run it beside adcview.exe and read what it prints.
//
// Usage: UiaClient tree TITLE | invoke TITLE NAME | desktop
//   tree     every element under the window, one line each (from the raw view, depth first):
//            depth, control type, name, enabled, framework, class, Value pattern's value,
//            RangeValue pattern's value/minimum/maximum, separated by tabs; a pattern the element
//            does not offer reads "-", a call that failed reads "!" and its HRESULT
//   invoke   the first element under the window with this name, pressed through its Invoke pattern
//   desktop  the names of the root element's children (the top-level windows UIA knows)
// Every failed call is named on stderr with its HRESULT; the status is then 1 (2: bad usage).

#include "UiaInterfaces.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr int WindowWaitMs = 30000;
constexpr int MaxDepth = 30;     // the tree is a handful of levels deep; a loop would be endless
constexpr int MaxElements = 500; // as above, for siblings that never end

// A COM pointer released when it goes out of scope.
template <typename T> class Ref {
  public:
    Ref() = default;
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() {
        if (pointer)
            pointer->Release();
    }
    T *operator->() const { return pointer; }
    T *get() const { return pointer; }
    T **out() { return &pointer; }
    void **outVoid() { return reinterpret_cast<void **>(&pointer); }
    explicit operator bool() const { return pointer != nullptr; }
    // Holds what other held, releasing its own.
    void take(Ref &other) {
        std::swap(pointer, other.pointer);
        if (other.pointer)
            other.pointer->Release();
        other.pointer = nullptr;
    }

  private:
    T *pointer = nullptr;
};

class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(const wchar_t *text) : value(SysAllocString(text)) {}
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    ~Bstr() { SysFreeString(value); }
    BSTR *out() { return &value; }
    BSTR get() const { return value; }

  private:
    BSTR value = nullptr;
};

std::string Utf8(const wchar_t *text, int length) {
    if (!text || length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string Utf8(const Bstr &text) {
    return Utf8(text.get(), static_cast<int>(SysStringLen(text.get())));
}

std::string Utf8(const wchar_t *text) {
    return Utf8(text, static_cast<int>(wcslen(text)));
}

std::string Hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// Says which call failed and how; false, so that callers can return it.
bool Failed(const char *call, HRESULT result) {
    std::fprintf(stderr, "UiaClient: %s: hr=%s\n", call, Hex(result).c_str());
    return false;
}

bool Succeeded(const char *call, HRESULT result) {
    return SUCCEEDED(result) || Failed(call, result);
}

HWND WaitForWindow(const wchar_t *title) {
    for (int waited = 0; waited < WindowWaitMs; waited += 100) {
        if (HWND window = FindWindowW(nullptr, title))
            return window;
        Sleep(100);
    }
    std::fprintf(stderr, "UiaClient: no top-level window titled \"%s\"\n", Utf8(title).c_str());
    return nullptr;
}

std::string Field(const char *call, HRESULT result, const std::string &value) {
    return SUCCEEDED(result) ? value : "!" + std::string(call) + "=" + Hex(result);
}

std::string NameOf(uia::IUIAutomationElement *element, HRESULT *result) {
    Bstr name;
    *result = element->get_CurrentName(name.out());
    return Utf8(name);
}

std::string ValueOf(uia::IUIAutomationElement *element) {
    Ref<uia::IUIAutomationValuePattern> pattern;
    HRESULT result = element->GetCurrentPatternAs(
        UIA_ValuePatternId, uia::IID_IUIAutomationValuePattern, pattern.outVoid());
    if (FAILED(result) || !pattern)
        return Field("ValuePattern", result, "-");
    Bstr value;
    result = pattern->get_CurrentValue(value.out());
    return Field("CurrentValue", result, Utf8(value));
}

std::string RangeOf(uia::IUIAutomationElement *element) {
    Ref<uia::IUIAutomationRangeValuePattern> pattern;
    HRESULT result = element->GetCurrentPatternAs(
        UIA_RangeValuePatternId, uia::IID_IUIAutomationRangeValuePattern, pattern.outVoid());
    if (FAILED(result) || !pattern)
        return Field("RangeValuePattern", result, "-");
    double value = 0, minimum = 0, maximum = 0;
    if (FAILED(result = pattern->get_CurrentValue(&value)))
        return Field("CurrentValue", result, "");
    if (FAILED(result = pattern->get_CurrentMinimum(&minimum)))
        return Field("CurrentMinimum", result, "");
    if (FAILED(result = pattern->get_CurrentMaximum(&maximum)))
        return Field("CurrentMaximum", result, "");
    char text[80];
    std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f", value, minimum, maximum);
    return text;
}

void PrintElement(uia::IUIAutomationElement *element, int depth) {
    HRESULT nameResult = S_OK;
    const std::string name = NameOf(element, &nameResult);
    int type = 0;
    const HRESULT typeResult = element->get_CurrentControlType(&type);
    BOOL enabled = FALSE;
    const HRESULT enabledResult = element->get_CurrentIsEnabled(&enabled);
    Bstr framework, className;
    const HRESULT frameworkResult = element->get_CurrentFrameworkId(framework.out());
    const HRESULT classResult = element->get_CurrentClassName(className.out());
    const std::string line = std::to_string(depth) + '\t' +
                             Field("CurrentControlType", typeResult, std::to_string(type)) + '\t' +
                             Field("CurrentName", nameResult, name) + '\t' +
                             Field("CurrentIsEnabled", enabledResult, enabled ? "1" : "0") + '\t' +
                             Field("CurrentFrameworkId", frameworkResult, Utf8(framework)) + '\t' +
                             Field("CurrentClassName", classResult, Utf8(className)) + '\t' +
                             ValueOf(element) + '\t' + RangeOf(element) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Depth first through the walker's view; false if a step of the walk failed.
bool PrintTree(uia::IUIAutomationTreeWalker *walker, uia::IUIAutomationElement *element, int depth,
               int *printed) {
    PrintElement(element, depth);
    if (++*printed >= MaxElements || depth >= MaxDepth)
        return Failed("the tree does not end", E_UNEXPECTED);
    Ref<uia::IUIAutomationElement> child;
    if (!Succeeded("GetFirstChildElement", walker->GetFirstChildElement(element, child.out())))
        return false;
    while (child) {
        if (!PrintTree(walker, child.get(), depth + 1, printed))
            return false;
        Ref<uia::IUIAutomationElement> next;
        if (!Succeeded("GetNextSiblingElement",
                       walker->GetNextSiblingElement(child.get(), next.out())))
            return false;
        child.take(next);
    }
    return true;
}

bool Tree(uia::IUIAutomation *automation, HWND window) {
    Ref<uia::IUIAutomationElement> element;
    if (!Succeeded("ElementFromHandle", automation->ElementFromHandle(window, element.out())))
        return false;
    Ref<uia::IUIAutomationTreeWalker> walker;
    if (!Succeeded("get_RawViewWalker", automation->get_RawViewWalker(walker.out())))
        return false;
    int printed = 0;
    const bool walked = PrintTree(walker.get(), element.get(), 0, &printed);
    std::fflush(stdout);
    return walked;
}

bool Invoke(uia::IUIAutomation *automation, HWND window, const wchar_t *name) {
    Ref<uia::IUIAutomationElement> element;
    if (!Succeeded("ElementFromHandle", automation->ElementFromHandle(window, element.out())))
        return false;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(name);
    Ref<uia::IUIAutomationCondition> named;
    const HRESULT made =
        automation->CreatePropertyCondition(UIA_NamePropertyId, value, named.out());
    VariantClear(&value);
    if (!Succeeded("CreatePropertyCondition", made))
        return false;
    Ref<uia::IUIAutomationElement> found;
    if (!Succeeded("FindFirst",
                   element->FindFirst(uia::TreeScope_Descendants, named.get(), found.out())))
        return false;
    if (!found)
        return Failed("FindFirst found no element of that name", S_FALSE);
    Ref<uia::IUIAutomationInvokePattern> pattern;
    if (!Succeeded("GetCurrentPatternAs(Invoke)",
                   found->GetCurrentPatternAs(UIA_InvokePatternId,
                                              uia::IID_IUIAutomationInvokePattern,
                                              pattern.outVoid())))
        return false;
    if (!pattern)
        return Failed("the element offers no Invoke pattern", S_FALSE);
    return Succeeded("Invoke", pattern->Invoke());
}

bool Desktop(uia::IUIAutomation *automation) {
    Ref<uia::IUIAutomationElement> root;
    if (!Succeeded("GetRootElement", automation->GetRootElement(root.out())))
        return false;
    Ref<uia::IUIAutomationCondition> any;
    if (!Succeeded("CreateTrueCondition", automation->CreateTrueCondition(any.out())))
        return false;
    Ref<uia::IUIAutomationElementArray> windows;
    if (!Succeeded("FindAll", root->FindAll(uia::TreeScope_Children, any.get(), windows.out())))
        return false;
    int count = 0;
    if (!Succeeded("get_Length", windows->get_Length(&count)))
        return false;
    for (int index = 0; index < count; ++index) {
        Ref<uia::IUIAutomationElement> window;
        if (!Succeeded("GetElement", windows->GetElement(index, window.out())))
            return false;
        HRESULT result = S_OK;
        const std::string name = NameOf(window.get(), &result);
        const std::string line = Field("CurrentName", result, name) + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: UiaClient tree TITLE | invoke TITLE NAME | desktop\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    const bool tree = command == L"tree" && argc == 3;
    const bool invoke = command == L"invoke" && argc == 4;
    const bool desktop = command == L"desktop" && argc == 2;
    if (!tree && !invoke && !desktop)
        return Usage();

    // A client in the multithreaded apartment: calls into the other process need no message loop.
    if (!Succeeded("CoInitializeEx", CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 1;
    bool done = false;
    {
        Ref<uia::IUIAutomation> automation;
        const HRESULT created =
            CoCreateInstance(uia::CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                             uia::IID_IUIAutomation, automation.outVoid());
        if (Succeeded("CoCreateInstance(CLSID_CUIAutomation)", created)) {
            if (desktop) {
                done = Desktop(automation.get());
            } else if (HWND window = WaitForWindow(argv[2])) {
                done = tree ? Tree(automation.get(), window)
                            : Invoke(automation.get(), window, argv[3]);
            }
        }
    }
    CoUninitialize();
    return done ? 0 : 1;
}
