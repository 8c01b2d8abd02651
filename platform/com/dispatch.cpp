/*
 * Holds the out-of-line half of the dispatch frame: the module's count of live objects, factories
 * and server locks that canUnloadNow reads, the typed reads of one call's arguments, and the
 * non-template checks behind DispatchTable's getIDsOfNames and invoke. A member call reads its
 * arguments through Arguments, whose reads answer DISP_E_TYPEMISMATCH and remember the first
 * argument they refused. finishInvoke then turns that index into argError, counted the way rgvarg
 * stores the arguments, and turns any other failure into DISP_E_EXCEPTION.
 */
#include "platform/com/dispatch.h"

#include "platform/text/asciicase.h"

namespace com {

namespace {

// Only reachable through the four functions below, so each module that links this file has its own
// count.
std::atomic<long> g_moduleLocks{0};

}  // namespace

void moduleLock() {
    g_moduleLocks.fetch_add(1, std::memory_order_relaxed);
}

void moduleUnlock() {
    // The release half of this decrement pairs with the acquire load in moduleLockCount: a thread
    // that reads zero also sees what each object did before it unlocked.
    g_moduleLocks.fetch_sub(1, std::memory_order_acq_rel);
}

long moduleLockCount() {
    return g_moduleLocks.load(std::memory_order_acquire);
}

HRESULT canUnloadNow() {
    return moduleLockCount() == 0 ? S_OK : S_FALSE;
}

void clearExcepInfo(EXCEPINFO& info) {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // Reset after freeing, so the struct holds no pointers to the freed strings.
    info = EXCEPINFO{};
}

// Arguments ------------------------------------------------------------------------------------

HRESULT Arguments::mismatch(std::size_t index) {
    // Keeps the first refused argument only; a later refusal in the same call does not replace it.
    if (!failed_) {
        failed_ = index;
    }
    return DISP_E_TYPEMISMATCH;
}

const VARIANT* Arguments::value(std::size_t index) {
    if (index >= count_) {
        return nullptr;
    }
    const VARIANT* v = &(*this)[index];
    // Follows only one level of VT_BYREF | VT_VARIANT; the variant it points at is read as it
    // stands.
    if (v->vt == (VT_BYREF | VT_VARIANT)) {
        v = v->pvarVal;
    }
    return v;
}

HRESULT Arguments::getLong(std::size_t index, LONG& out) {
    const VARIANT* v = value(index);
    if (!v) {
        return mismatch(index);
    }
    const bool byRef = (v->vt & VT_BYREF) != 0;
    // A by-reference argument with a null pointer is refused before its type is looked at.
    if (byRef && !v->byref) {
        return mismatch(index);
    }
    switch (v->vt & ~VT_BYREF) {
        case VT_EMPTY:
            // VT_EMPTY reads as 0 only when passed by value; VT_BYREF | VT_EMPTY is refused.
            if (byRef) {
                return mismatch(index);
            }
            out = 0;
            return S_OK;
        case VT_I4:
            out = byRef ? *v->plVal : v->lVal;
            return S_OK;
        case VT_I2:
            out = byRef ? *v->piVal : v->iVal;
            return S_OK;
        case VT_UI1:
            out = byRef ? *v->pbVal : v->bVal;
            return S_OK;
        case VT_BOOL:
            // Any non-zero Boolean reads as VARIANT_TRUE (-1), zero as VARIANT_FALSE (0).
            out = (byRef ? *v->pboolVal : v->boolVal) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        default:
            return mismatch(index);
    }
}

HRESULT Arguments::getBool(std::size_t index, VARIANT_BOOL& out) {
    LONG number = 0;
    const HRESULT hr = getLong(index, number);
    if (succeeded(hr)) {
        out = toVariantBool(number != 0);
    }
    return hr;
}

HRESULT Arguments::getString(std::size_t index, BSTR& out) {
    const VARIANT* v = value(index);
    if (!v) {
        return mismatch(index);
    }
    if (v->vt == VT_EMPTY) {
        out = nullptr;
        return S_OK;
    }
    if (v->vt == VT_BSTR) {
        out = v->bstrVal;
        return S_OK;
    }
    // A by-reference string with a null pointer falls through to the mismatch.
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) {
        out = *v->pbstrVal;
        return S_OK;
    }
    return mismatch(index);
}

namespace {

// An argument passed as VT_BYREF | VT_VARIANT stands for the variant it points at.
VARIANT* followVariantRef(VARIANT& v) {
    return v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
}

}  // namespace

LONG* Arguments::longStorage(std::size_t index) {
    VARIANT* v = index < count_ ? followVariantRef((*this)[index]) : nullptr;
    // A VT_I4 passed by value yields the variant's own lVal, so a write through the pointer
    // changes only the caller's variant.
    if (v && v->vt == VT_I4) {
        return &v->lVal;
    }
    return v && v->vt == (VT_BYREF | VT_I4) ? v->plVal : nullptr;
}

BSTR* Arguments::stringStorage(std::size_t index) {
    VARIANT* v = index < count_ ? followVariantRef((*this)[index]) : nullptr;
    if (v && v->vt == VT_BSTR) {
        return &v->bstrVal;
    }
    return v && v->vt == (VT_BYREF | VT_BSTR) ? v->pbstrVal : nullptr;
}

VARIANT_BOOL* Arguments::boolStorage(std::size_t index) {
    VARIANT* v = index < count_ ? followVariantRef((*this)[index]) : nullptr;
    if (v && v->vt == VT_BOOL) {
        return &v->boolVal;
    }
    return v && v->vt == (VT_BYREF | VT_BOOL) ? v->pboolVal : nullptr;
}

HRESULT Arguments::refLong(std::size_t index, LONG*& out) {
    out = longStorage(index);
    return out ? S_OK : mismatch(index);
}

HRESULT Arguments::refString(std::size_t index, BSTR*& out) {
    out = stringStorage(index);
    return out ? S_OK : mismatch(index);
}

HRESULT Arguments::refBool(std::size_t index, VARIANT_BOOL*& out) {
    out = boolStorage(index);
    return out ? S_OK : mismatch(index);
}

// Member tables --------------------------------------------------------------------------------

namespace detail {

bool sameMemberName(std::string_view ascii, const OLECHAR* name) {
    if (!name) {
        return false;
    }
    std::size_t i = 0;
    for (; i < ascii.size(); ++i) {
        // Stops at the first differing letter or at an early end of `name`; e.g. "Name" against
        // "Names" fails at the final check because name[4] is not 0.
        if (name[i] == 0 ||
            platform::asciiLower(static_cast<char32_t>(name[i])) !=
                platform::asciiLower(static_cast<char32_t>(static_cast<unsigned char>(ascii[i])))) {
            return false;
        }
    }
    return name[i] == 0;
}

HRESULT checkInvoke(const IID& riid, const DISPPARAMS* params) {
    if (!(riid == IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    // Named arguments are refused outright, so every argument is positional.
    if (params && params->cNamedArgs > 0) {
        return DISP_E_NONAMEDARGS;
    }
    // A positive count with no array would make Arguments read through a null pointer.
    if (params && params->cArgs > 0 && !params->rgvarg) {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT checkArgumentCount(const DISPPARAMS* params, std::size_t argumentCount) {
    // Null params counts as no arguments.
    const std::size_t given = params ? params->cArgs : 0;
    return given == argumentCount ? S_OK : DISP_E_BADPARAMCOUNT;
}

bool flagsFit(MemberKind kind, WORD flags) {
    // A call whose flags carry both DISPATCH_METHOD and DISPATCH_PROPERTYGET fits either kind.
    return (flags & (kind == MemberKind::PropertyGet ? DISPATCH_PROPERTYGET : DISPATCH_METHOD)) !=
           0;
}

HRESULT exceptionResult(HRESULT hr, EXCEPINFO* exception) {
    // Empties the caller's struct without freeing strings it held, and carries the member's
    // HRESULT in scode.
    if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = hr;
    }
    return DISP_E_EXCEPTION;
}

HRESULT finishInvoke(HRESULT hr, const Arguments& args, UINT argumentCount, VARIANT& result,
                     EXCEPINFO* exception, UINT* argError) {
    if (succeeded(hr)) {
        return hr;
    }
    // A failed member may have filled part of the result; it is cleared so the caller gets nothing
    // to free.
    VariantClear(&result);
    const auto failedArgument = args.failedArgument();
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && failedArgument) {
        if (argError) {
            // Counted in rgvarg, which holds the arguments last first.
            *argError = argumentCount - 1 - static_cast<UINT>(*failedArgument);
        }
        return hr;
    }
    return exceptionResult(hr, exception);
}

}  // namespace detail

}  // namespace com
