#pragma once

// A reference that does not keep its object alive, for objects that refer to
// each other (a layer and the manager that holds it).

#include <memory>

namespace trv {

template <typename T> class TWeakReference
{
public:
    TWeakReference() = default;
    explicit TWeakReference(const std::shared_ptr<T>& Ref) : FRef(Ref) {}

    void SetObjRef(const std::shared_ptr<T>& Ref) { FRef = Ref; }
    // A counted reference, or nullptr when unset or when the object is gone.
    std::shared_ptr<T> GetObjRef() const { return FRef.lock(); }
    // Whether an object is stored and still alive.
    bool GetIsSet() const { return !FRef.expired(); }

private:
    std::weak_ptr<T> FRef;
};

} // namespace trv
