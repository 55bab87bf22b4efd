#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace ws {

// A reference count without a virtual table: the base of every shared
// instance a Value points at. Arrays and maps use it directly, since their
// holders know their type; the other shared types go through RefCounted.
class SharedCount {
 public:
  SharedCount() = default;
  SharedCount(const SharedCount&) = delete;
  SharedCount& operator=(const SharedCount&) = delete;

  void addRef() const noexcept { nRefs.fetch_add(1, std::memory_order_relaxed); }
  // The first reference to an object nobody else can see yet: a plain store,
  // since an atomic increment costs as much as building a small value.
  void adoptFirstRef() const noexcept { nRefs.store(1, std::memory_order_relaxed); }
  // Gives up one reference; true when it was the last, and the caller must
  // delete the object as its own type.
  bool dropRef() const noexcept {
    // The sole holder needs no atomic decrement: no one else can touch the
    // count. Releasing a decoded tree is almost all sole holders.
    return soleHolder() || nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  // True when the caller's reference is the only one; what other holders
  // did before they let go is then visible to the caller.
  bool soleHolder() const noexcept { return nRefs.load(std::memory_order_acquire) == 1; }
  std::uint32_t refCount() const noexcept { return nRefs.load(std::memory_order_relaxed); }

 protected:
  ~SharedCount() = default;

 private:
  mutable std::atomic<std::uint32_t> nRefs{0};
};

// Base of the shared types deleted through a base pointer (objects, code
// blocks, key lists, dispatch interfaces): copying a Value shares the one
// instance.
class RefCounted : public SharedCount {
 public:
  RefCounted() = default;
  virtual ~RefCounted() = default;

  void release() const noexcept {
    if (dropRef()) delete this;
  }
};

// Intrusive owning pointer to a RefCounted instance.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : pObject(object) {  // NOLINT: implicit from a fresh object
    if (pObject) pObject->addRef();
  }
  Ref(const Ref& other) : Ref(other.pObject) {}
  Ref(Ref&& other) noexcept : pObject(std::exchange(other.pObject, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT: upcast
  ~Ref() {
    if (pObject) pObject->release();
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(pObject, other.pObject);
    return *this;
  }

  T* get() const noexcept { return pObject; }
  T* operator->() const noexcept { return pObject; }
  T& operator*() const noexcept { return *pObject; }
  explicit operator bool() const noexcept { return pObject != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.pObject == b.pObject; }

 private:
  T* pObject = nullptr;
};

template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace ws
