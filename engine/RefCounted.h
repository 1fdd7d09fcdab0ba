// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Objects shared by counted references: the last Release deletes the object.

#include <mutex>
#include <utility>

class CRefCounted {
public:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;
    virtual ~CRefCounted() = default;

    void AddRef()
    {
        std::lock_guard lock(m_cs);
        ++m_nRefs;
    }

    void Release()
    {
        int nRefs;
        {
            std::lock_guard lock(m_cs);
            nRefs = --m_nRefs;
        }
        if (nRefs == 0)
            delete this;
    }

    int GetRefCount() const
    {
        std::lock_guard lock(m_cs);
        return m_nRefs;
    }

private:
    int m_nRefs = 0;
    mutable std::mutex m_cs;
};

// A counted reference to a CRefCounted object (null allowed).
template <class T>
class CRefPtr {
public:
    CRefPtr() = default;
    CRefPtr(T* p) : m_p(p) // NOLINT: implicit, like the raw pointer it wraps
    {
        if (m_p)
            m_p->AddRef();
    }
    CRefPtr(const CRefPtr& other) : CRefPtr(other.m_p) {}
    CRefPtr(CRefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    CRefPtr(const CRefPtr<U>& other) : CRefPtr(other.get()) {}
    ~CRefPtr()
    {
        if (m_p)
            m_p->Release();
    }

    CRefPtr& operator=(T* p)
    {
        // The old object is released first, then the new one is taken.
        if (m_p)
            std::exchange(m_p, nullptr)->Release();
        m_p = p;
        if (m_p)
            m_p->AddRef();
        return *this;
    }
    CRefPtr& operator=(const CRefPtr& other) { return *this = other.m_p; }
    CRefPtr& operator=(CRefPtr&& other) noexcept
    {
        if (this != &other) {
            if (m_p)
                m_p->Release();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
