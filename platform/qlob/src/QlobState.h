#pragma once
// The library's process state, main thread only as the library is.
#include <deque>
#include <memory>
#include <vector>

#include "QlobObjects.h"
#include "qlob_test.h"

namespace qlob {

struct LibraryState {
    // The requests a test asked to see, the newest last; empty while recordCapacity is 0.
    std::deque<test::Request> requests;
    size_t recordCapacity = 0;
    size_t droppedRequests = 0;
    std::deque<test::Result> results;
    std::vector<std::unique_ptr<ZorvUserImpl>> users;  // the logins whose objects are held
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
// Frees a login's objects (the user object and its social object).
void ForgetLogin(const ZorvUserImpl* user);

}  // namespace qlob
