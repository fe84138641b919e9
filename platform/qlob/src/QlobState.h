#pragma once
// The library's process state, main thread only as the library is.
#include <deque>
#include <memory>
#include <vector>

#include "QlobObjects.h"
#include "qlob_test.h"

namespace qlob {

struct LibraryState {
    std::vector<test::Request> requests;
    std::deque<test::Result> results;
    std::vector<std::unique_ptr<ZorvUserImpl>> users;  // every login's objects, freed at shutdown
    ZorvUserImpl* live = nullptr;                       // the last login's objects
    test::ScriptedLobby scripted;
    test::LoginCall lastLogin;
    bool accept = true;
    bool loginFails = false;
    bool insidePump = false;
    int violations = 0;
    int inits = 0;
    int shutdowns = 0;
    int releases = 0;
    int pumps = 0;
};

LibraryState& State();

}  // namespace qlob
