// The few UI Automation client interfaces the test client calls. MinGW-w64's uiautomationclient.h
// carries the property and pattern IDs but declares none of the client interfaces, so they are
// declared here. Each vtable lists the methods in the order of the public UIAutomationClient IDL
// (Microsoft's UIAutomationClient.idl, which Wine's include/uiautomationclient.idl repeats), up
// to the last method used; later methods are left out, which keeps the layout of those before
// them. Methods that are never called take untyped pointers for interfaces not declared here.
#pragma once

#include <uiautomationclient.h>
#include <windows.h>

namespace uia {

// Each value is its own bit. Children covers only the level right below an element, and
// Descendants covers every level below it. Neither includes the element the search starts from, so
// a search by name from a window's element cannot return that window itself.
enum TreeScope { TreeScope_Element = 1, TreeScope_Children = 2, TreeScope_Descendants = 4 };

// Control type IDs (UIA_...ControlTypeId), which MinGW-w64's header also lacks.
enum ControlType : int {
    // The client prints a control type as a bare number and not as one of these names, so a
    // button's line has 50000 in its second column and a plain text has 50020.
    ButtonControl = 50000,
    ListItemControl = 50007,
    ListControl = 50008,
    ProgressBarControl = 50012,
    TextControl = 50020,
    WindowControl = 50032,
};

// {ff48dba4-60ef-4201-aa87-54103eef594e}
constexpr CLSID CLSID_CUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// {30cbe57d-d9d0-452a-ab13-7ac5ac4825ee}
constexpr IID IID_IUIAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
// {fb377fbe-8ea6-46d5-9c73-6499642d3059}
constexpr IID IID_IUIAutomationInvokePattern = {
    0xfb377fbe, 0x8ea6, 0x46d5, {0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59}};
// {59213f4f-7346-49e5-b120-80555987a148}
constexpr IID IID_IUIAutomationRangeValuePattern = {
    0x59213f4f, 0x7346, 0x49e5, {0xb1, 0x20, 0x80, 0x55, 0x59, 0x87, 0xa1, 0x48}};
// {a94cd8b1-0844-4cd6-9d2d-640537ab39e9}
constexpr IID IID_IUIAutomationValuePattern = {
    0xa94cd8b1, 0x0844, 0x4cd6, {0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39, 0xe9}};

// Adds no methods to IUnknown's three: the client only receives a condition from IUIAutomation,
// hands it to FindFirst or FindAll and releases it.
struct IUIAutomationCondition : IUnknown {};

// Declared ahead because the two interfaces name each other: FindAll returns an array, and the
// array's GetElement returns an element.
struct IUIAutomationElementArray;

// A call is made by position, not by name. IUnknown fills slots 0 to 2, so SetFocus is slot 3,
// FindFirst 5, GetCurrentPatternAs 14 and get_CurrentName 23. Removing or reordering a line, or
// adding a virtual destructor, would still compile but send later calls to the wrong method.
struct IUIAutomationElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY **runtimeId) = 0;
    // Finding nothing is not an error: the call succeeds and leaves a null pointer, so a caller
    // must test the pointer as well as the HRESULT.
    virtual HRESULT STDMETHODCALLTYPE FindFirst(TreeScope scope, IUIAutomationCondition *condition,
                                                IUIAutomationElement **found) = 0;
    // The caller owns the array it receives and must release it, apart from the elements later
    // taken out of it.
    virtual HRESULT STDMETHODCALLTYPE FindAll(TreeScope scope, IUIAutomationCondition *condition,
                                              IUIAutomationElementArray **found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(TreeScope, IUIAutomationCondition *,
                                                          void *, IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(TreeScope, IUIAutomationCondition *, void *,
                                                        IUIAutomationElementArray **) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(void *, IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID id, VARIANT *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PROPERTYID, BOOL, VARIANT *) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(PROPERTYID, VARIANT *) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(PROPERTYID, BOOL, VARIANT *) = 0;
    // The riid must name the interface that object points to, since the void pointer hides a
    // mismatch from the compiler. An element without the pattern can give success and a null
    // object, which the client prints as "-"; a failed HRESULT is printed with "!" instead.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID pattern, REFIID riid,
                                                          void **object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs(PATTERNID, REFIID, void **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(PATTERNID, IUnknown **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPattern(PATTERNID, IUnknown **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedParent(IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedChildren(IUIAutomationElementArray **) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentProcessId(int *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentControlType(int *type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType(BSTR *) = 0;
    // The string returned here, as by the other BSTR getters, belongs to the caller, who frees it
    // with SysFreeString; the client's Bstr does so in its destructor.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR *name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentAcceleratorKey(BSTR *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentAccessKey(BSTR *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentHasKeyboardFocus(BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsKeyboardFocusable(BOOL *) = 0;
    // BOOL is a 32-bit integer, so a one-byte C++ bool must not be passed here.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsEnabled(BOOL *enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentAutomationId(BSTR *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentClassName(BSTR *className) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentHelpText(BSTR *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentCulture(int *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsControlElement(BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsContentElement(BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsPassword(BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentNativeWindowHandle(void **) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentItemType(BSTR *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsOffscreen(BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentOrientation(int *) = 0;
    // Slot 40, the last one the client needs. To call a method that comes later in the IDL, first
    // declare every method between it and this one.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentFrameworkId(BSTR *framework) = 0;
};

// Indexes run from 0 to length - 1. Each GetElement call hands out a reference of its own, which
// the caller releases.
struct IUIAutomationElementArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int *length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement **element) = 0;
};

// Which elements a walker shows depends on the IUIAutomation getter it came from; the steps are
// called the same way for each view.
struct IUIAutomationTreeWalker : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParentElement(IUIAutomationElement *,
                                                       IUIAutomationElement **) = 0;
    // An element without children gives success and a null pointer, which is how the client's
    // descent stops at a leaf.
    virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement(IUIAutomationElement *element,
                                                           IUIAutomationElement **first) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChildElement(IUIAutomationElement *,
                                                          IUIAutomationElement **) = 0;
    // Null with success after the last sibling. The result is a new reference, so the client
    // releases the old sibling as it moves on to the next.
    virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement(IUIAutomationElement *element,
                                                            IUIAutomationElement **next) = 0;
};

// The entry point, made with CoCreateInstance; elements, walkers and conditions are all obtained
// through it. GetRootElement is slot 5, ElementFromHandle 6, get_RawViewWalker 16 and
// CreatePropertyCondition 23.
struct IUIAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement *,
                                                      IUIAutomationElement *, BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY *, SAFEARRAY *, BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement **root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window,
                                                        IUIAutomationElement **element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT, IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(void *, IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(HWND, void *,
                                                                  IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT, void *,
                                                                 IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(void *,
                                                                  IUIAutomationElement **) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(IUIAutomationCondition *,
                                                       IUIAutomationTreeWalker **) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUIAutomationTreeWalker **walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker(IUIAutomationTreeWalker **walker) = 0;
    // The raw view leaves nothing out, while the control and content views filter the tree. All
    // three getters have the same signature, so swapping their lines would compile and quietly
    // change what is printed.
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(IUIAutomationTreeWalker **walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition(IUIAutomationCondition **) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUIAutomationCondition **) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition(IUIAutomationCondition **) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest(void **) = 0;
    // Matches every element, so FindAll with TreeScope_Children returns all the direct children.
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUIAutomationCondition **condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFalseCondition(IUIAutomationCondition **) = 0;
    // The VARIANT goes by value and its type must suit the property: VT_BSTR for a name. The
    // caller still owns the string inside and clears it after the call, whether or not that
    // succeeded.
    virtual HRESULT STDMETHODCALLTYPE
    CreatePropertyCondition(PROPERTYID id, VARIANT value, IUIAutomationCondition **condition) = 0;
};

struct IUIAutomationInvokePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

// Maximum comes before minimum here, though the client asks for the minimum first. Both take a
// double pointer, so swapping the two lines would compile: a range of 0 to 100 at 50 would print
// as 50/100/0 instead of 50/0/100.
struct IUIAutomationRangeValuePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(double) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(double *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL *) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentMaximum(double *maximum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentMinimum(double *minimum) = 0;
};

// SetValue is not called but holds slot 3, which puts get_CurrentValue in slot 4. Unlike the range
// pattern's method of the same name, this one returns a string that the caller frees.
struct IUIAutomationValuePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(BSTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR *value) = 0;
};

} // namespace uia
