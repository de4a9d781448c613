// The owner of one COM interface pointer: released when the owner goes, so
// that no early return leaks a shell object.
#pragma once
#include <windows.h>

template <typename Interface>
class OwnedInterface {
  public:
    OwnedInterface() = default;
    ~OwnedInterface() {
        if (interface_) interface_->Release();
    }
    OwnedInterface(const OwnedInterface&) = delete;
    OwnedInterface& operator=(const OwnedInterface&) = delete;

    Interface* operator->() const { return interface_; }
    Interface* Get() const { return interface_; }
    // The address to pass to CoCreateInstance and QueryInterface.
    void** Receive() { return reinterpret_cast<void**>(&interface_); }

  private:
    Interface* interface_ = nullptr;
};
