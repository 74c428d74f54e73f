// The reference counting every COM object of the information page shares: the object starts
// with one reference (its maker's) and deletes itself at the last Release. Objects put their
// clean-up in their destructor.
#pragma once

#include <unknwn.h>

#include <atomic>

template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

    // Answers QueryInterface with the given interface pointer (adding a reference), or with
    // E_NOINTERFACE and null when there is none.
    HRESULT answer(void* interface_pointer, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = interface_pointer;
        if (!interface_pointer)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> references_{1};
};
