/*
 * Answers a screen reader's request for a window's client area with an object wrapped around the
 * system's own. AccessibleClientObject finds the oleacc and oleaut32 functions at run time, has
 * the standard object made, wraps it in a ClientAccessible and turns that into the number a window
 * procedure returns for WM_GETOBJECT. The wrapper answers for the name and description of the
 * client area itself and hands the other IDispatch and IAccessible calls to the standard object.
 * It lives by its own COM reference count, so it may outlast the control whose texts it copied.
 */
#include "forms/accessible.hpp"

#include <oleacc.h>

#include <optional>
#include <utility>

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"

namespace forms {

namespace {

using AllocString = decltype(::SysAllocString);

// The system's client object, with the window's own name and description where it has
// them.
class ClientAccessible final : public IAccessible {
  public:
    // Takes over the caller's reference to standard without an AddRef; the destructor gives it
    // back. The caller must not release standard after this.
    ClientAccessible(IAccessible* standard, AllocString* alloc_string, std::wstring name,
                     std::optional<std::wstring> description)
        : standard_(standard),
          alloc_string_(alloc_string),
          name_(std::move(name)),
          description_(std::move(description)) {}
    ~ClientAccessible() { standard_->Release(); }
    ClientAccessible(const ClientAccessible&) = delete;
    ClientAccessible& operator=(const ClientAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // Other interfaces are refused here, not asked of the standard object: a pointer from
        // there would belong to another COM identity, and calls through it would go past this
        // wrapper.
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            // The caller owns a reference to the pointer it gets, and releases it when done.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because references_ is gone once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrong) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }

    // IAccessible: the client area's own name and description, the rest as the system has it.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // CHILDID_SELF is 0, so with a name set, child 0 gets that name while child 1 is left to
        // the standard object. An empty name counts as not set.
        return IsSelf(child) && !name_.empty() ? Text(name_, name)
                                               : standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        // Whether there is a description is decided by the optional, not by its length: a
        // description function that returned an empty text still replaces the system's
        // description, unlike an empty name.
        return IsSelf(child) && description_ ? Text(*description_, description)
                                             : standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

  private:
    static bool IsSelf(const VARIANT& child) {
        // The type tag is tested first, since lVal holds a meaningful value only when the VARIANT
        // is a VT_I4.
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }
    // Hands out a fresh BSTR, which the caller then owns and frees. Since c_str() is never null, a
    // null result can only mean that memory ran out.
    HRESULT Text(const std::wstring& text, BSTR* out) const {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = alloc_string_(text.c_str());
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // Starts at 1 for the code that creates the object, which has to release it once it has handed
    // it over.
    LONG references_ = 1;
    IAccessible* standard_;
    // Called whenever a client asks for one of our texts, so oleaut32 has to stay loaded for as
    // long as such an object lives.
    AllocString* alloc_string_;
    std::wstring name_;
    // The text as it was when the object was made; nothing here refreshes it.
    std::optional<std::wstring> description_;
};

}  // namespace

// COM has to be running on this thread first, as TButton::WindowProc sees to with UseCom. On
// failure *object is left alone and *err is written, so err must not be null.
bool AccessibleClientObject(HWND window, WPARAM wparam, const TAccessibleText& text,
                            LRESULT* object, std::string* err) {
    using CreateStandard = decltype(::CreateStdAccessibleObject);
    using FromObject = decltype(::LresultFromObject);
    // Static, so that one loader for each function serves the requests of all windows.
    static SystemFunction<CreateStandard> create_standard{L"oleacc.dll",
                                                          "CreateStdAccessibleObject"};
    static SystemFunction<FromObject> from_object{L"oleacc.dll", "LresultFromObject"};
    static SystemFunction<AllocString> alloc_string{L"oleaut32.dll", "SysAllocString"};
    CreateStandard* create = nullptr;
    FromObject* result_from = nullptr;
    AllocString* alloc = nullptr;
    // The first function that cannot be had ends the chain, and err keeps its reason. Nothing has
    // been created yet, so there is nothing to release.
    if (!create_standard.Load(&create, err) || !from_object.Load(&result_from, err) ||
        !alloc_string.Load(&alloc, err)) {
        return false;
    }
    IAccessible* standard = nullptr;
    // A null object is refused even if the call reports success, because the wrapper uses standard
    // without checking it.
    if (const HRESULT made =
            create(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard));
        FAILED(made) || standard == nullptr) {
        *err = carpet::texts::Format(carpet::texts::Text::kAccessibleNotMade,
                                     {{"reason", SystemErrorText(static_cast<DWORD>(made))}});
        return false;
    }
    // From here the wrapper owns standard. The description function runs now, on the thread that
    // answers the message, and once for each object; a client's later questions are answered from
    // the copy.
    auto* ours =
        new ClientAccessible(standard, alloc, text.Name,
                             text.Description ? std::optional(text.Description()) : std::nullopt);
    // The wparam has to be the one that came with WM_GETOBJECT, as LresultFromObject needs it to
    // prepare the object for the asking client.
    const LRESULT result = result_from(IID_IAccessible, wparam, ours);
    // If the handover failed, this takes the count from 1 to 0: the wrapper deletes itself and
    // releases the standard object, so the error path below has nothing to free. Either way, ours
    // must not be used after this line.
    ours->Release();  // the result holds its own reference
    // Zero is a failure as well as a negative error code: as an answer to WM_GETOBJECT it would
    // mean that there is no object.
    if (result <= 0) {
        *err = carpet::texts::Format(carpet::texts::Text::kAccessibleNotHandedOver,
                                     {{"reason", SystemErrorText(static_cast<DWORD>(result))}});
        return false;
    }
    *object = result;
    return true;
}

}  // namespace forms
