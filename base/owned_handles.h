// Owners of system handles: each closes what it holds when it goes out of
// scope, so that no early return forgets a CloseHandle. Destructor-only types:
// with exceptions off they cost no more than the calls written by hand.
#pragma once
#include <windows.h>

#include "base/memory.h"

// A file, process or token handle; INVALID_HANDLE_VALUE (or null) when none.
class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~OwnedHandle() {
        if (IsValid()) CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }
    // The address to pass to calls that return a handle.
    HANDLE* Receive() { return &handle_; }
    // Closes now, where what follows needs the file closed (to copy over it,
    // rename it or start it).
    void Close() {
        if (IsValid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

// An open registry key; null when none.
class OwnedKey {
  public:
    OwnedKey() = default;
    ~OwnedKey() {
        if (key_) RegCloseKey(key_);
    }
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;

    HKEY Get() const { return key_; }
    HKEY* Receive() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

// A block from AllocateBlock; null when none.
class OwnedBlock {
  public:
    explicit OwnedBlock(void* block) : block_(block) {}
    ~OwnedBlock() { FreeBlock(block_); }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;

    template <typename T>
    T* As() const {
        return static_cast<T*>(block_);
    }

  private:
    void* block_;
};
