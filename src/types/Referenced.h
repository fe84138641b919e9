#pragma once
// Intrusive reference count shared by engine and game objects.

class CReferenced {
public:
    CReferenced() = default;
    CReferenced(const CReferenced&) : m_nRefCount(0) {}
    CReferenced& operator=(const CReferenced&) { return *this; }
    virtual ~CReferenced() = default;

    // Returns the new count.
    virtual int ref() { return ++m_nRefCount; }
    // Destroys the object when the count was 1 before the call; returns the new count.
    virtual int unref()
    {
        const int before = m_nRefCount--;
        if (before == 1) {
            delete this;
            return 0;
        }
        return m_nRefCount;
    }

    int refCount() const { return m_nRefCount; }

private:
    int m_nRefCount = 0;
};

template <class T>
class ref_ptr {
public:
    ref_ptr() = default;
    ref_ptr(T* p) : m_p(p) { if (m_p) m_p->ref(); }
    ref_ptr(const ref_ptr& o) : ref_ptr(o.m_p) {}
    template <class U>
    ref_ptr(const ref_ptr<U>& o) : ref_ptr(o.get()) {}
    ref_ptr(ref_ptr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~ref_ptr() { release(); }

    // Takes the new reference before dropping the old one, so self-assignment is safe.
    ref_ptr& operator=(T* p)
    {
        if (p) p->ref();
        T* old = m_p;
        m_p = p;
        if (old) old->unref();
        return *this;
    }
    ref_ptr& operator=(const ref_ptr& o) { return *this = o.m_p; }
    // Takes over the source before dropping the old object: that object's destructor may own
    // the source (moving a child pointer out of the node being released).
    ref_ptr& operator=(ref_ptr&& o) noexcept
    {
        T* p = o.m_p;
        o.m_p = nullptr;
        T* old = m_p;
        m_p = p;
        if (old) old->unref();
        return *this;
    }

    void release()
    {
        T* old = m_p;
        m_p = nullptr;
        if (old) old->unref();
    }
    // Hands the pointer over without touching the count.
    T* detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool valid() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

template <class T>
inline void RefPtrRelease(ref_ptr<T>& p) { p.release(); }
