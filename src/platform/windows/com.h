#pragma once
// Ownership of COM objects and of the BSTR, VARIANT and SAFEARRAY values
// that WMI hands out, so that every path releases what it got.
#include <objbase.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

#include "base/error.h"

namespace qv::win {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { reset(); }

    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: releases what is held first.
    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    T* p_ = nullptr;
};

class Bstr {
public:
    explicit Bstr(std::string_view utf8);
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s_); }
    BSTR get() const { return s_; }
    BSTR* put() {
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }

private:
    BSTR s_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&v_); }
    VARIANT* put() {
        VariantClear(&v_);
        return &v_;
    }
    const VARIANT& get() const { return v_; }

private:
    VARIANT v_;
};

// Holds a SAFEARRAY's data locked for reading.
class SafeArrayData {
public:
    explicit SafeArrayData(SAFEARRAY* array);
    SafeArrayData(const SafeArrayData&) = delete;
    SafeArrayData& operator=(const SafeArrayData&) = delete;
    ~SafeArrayData();
    bool ok() const { return data_ != nullptr; }
    const void* data() const { return data_; }
    long count() const { return count_; }
    unsigned elementSize() const { return size_; }

private:
    SAFEARRAY* array_;
    void* data_ = nullptr;
    long count_ = 0;
    unsigned size_ = 0;
};

// COM for the calling thread, initialised on first use and released when
// the thread ends. A thread that already chose another apartment model is
// used as it is. No error when COM is usable.
Error ensureCom();

}  // namespace qv::win
