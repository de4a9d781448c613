// The unattended road's side of the user interface calls
// (base/user_interface.h): no window of its own and no progress to show. The
// engine does not ask what is documented as not asked when unattended (it
// takes those answers itself); the two questions that are asked all the same
// still come as message boxes without an owner: whether to run a program the
// package marks so, and the next disk of a set installed from removable media,
// without which the installation cannot go on. Nothing is shown for
// information (the loader says nothing when unattended). The only way to
// cancel is a request to close the program, which the message queue carries.
#pragma once

#include "base/user_interface.h"

extern const UserInterface kUnattendedInterface;
