#pragma once

// An allocator that leaves a trivially made element unwritten when it is
// value-initialised: resize(n) on a vector of it takes the memory and writes
// nothing. For large grids whose every cell is written next: a pass that
// fills 104 MB with a value about to be overwritten costs as much as a tenth
// of the step that overwrites it. Elements made with a value (assign,
// push_back, resize with a value) are written as by std::allocator.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace trv {

template <typename T> class TUnwrittenAllocator : public std::allocator<T>
{
public:
    using std::allocator<T>::allocator;
    template <typename U> struct rebind
    {
        using other = TUnwrittenAllocator<U>;
    };

    template <typename U> void construct(U* At) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(At)) U;
    }
    template <typename U, typename... TArgs> void construct(U* At, TArgs&&... Args)
    {
        ::new (static_cast<void*>(At)) U(std::forward<TArgs>(Args)...);
    }
};

} // namespace trv
