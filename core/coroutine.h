#pragma once
// The C++20 coroutine library under one name: <coroutine>, or the <experimental/coroutine> of
// an older standard library (libc++ 13, which the browser build's compiler ships) that has the
// same types one namespace further in. A language shim: the code above it is the same for all.
#if __has_include(<coroutine>)
#include <coroutine>
namespace core::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace core::co
#else
#include <experimental/coroutine>
namespace core::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace core::co
#endif
