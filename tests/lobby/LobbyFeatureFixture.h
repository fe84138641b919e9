#pragma once
// The lobby fixture with every lobby result event recorded, logged in, and a table runner:
// each row queues one result, runs one pump and compares the events it fired.
#include <vector>

#include "LobbyFixture.h"

class LobbyFeatureFixture : public LobbyFixture {
protected:
    struct Row {
        const char* name;
        qlob::test::Result result;
        const char* events;  // as Calls() shows them
    };

    void SetUp() override;
    void ExpectRows(const std::vector<Row>& rows);
};
