/*
 * Exercises UdpStack over loopback: a closed stack, an open one with a receiver and an open one
 * without answer Send differently, and the text passed to Open decides the address or the failure.
 * Each test starts from a new, closed stack.
 */
#include <gtest/gtest.h>

#include "core/UdpStack.h"
#include "support/LogCapture.h"

namespace {

TEST(UdpStack, SendBeforeOpenSendsNothing)
{
    UdpStack udp;
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(udp.Mode(), UdpStack::MODE_CLOSED);
    EXPECT_EQ(udp.Send(data, 3), 0);
}

TEST(UdpStack, SendsWholeDatagramsToTheConnectedReceiver)
{
    gctest::LoopbackSocket receiver(SOCK_DGRAM);
    UdpStack udp;
    ASSERT_TRUE(udp.Open(receiver.HostPort()));
    EXPECT_EQ(udp.Mode(), UdpStack::MODE_OPEN);
    std::vector<uint8_t> data(2048);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(udp.Send(data.data(), static_cast<int>(data.size())), 2048);
    auto got = receiver.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, data);
    // Nothing to send gives 0, not the -1 of a failed send.
    EXPECT_EQ(udp.Send(data.data(), 0), 0);
    EXPECT_EQ(udp.Send(nullptr, 4), 0);
}

TEST(UdpStack, OpenAddressesAndFailures)
{
    UdpStack udp;
    ASSERT_TRUE(udp.Open("127.0.0.1"));
    // The text names no port, so 2323 is the stack's default.
    EXPECT_EQ(ntohs(udp.RemoteAddress().sin_port), 2323);
    EXPECT_EQ(ntohl(udp.RemoteAddress().sin_addr.s_addr), 0x7F000001u);

    ASSERT_TRUE(udp.Open(""));  // a socket with no receiver: sends fail
    const uint8_t byte = 1;
    EXPECT_EQ(udp.Send(&byte, 1), -1);

    gctest::LogCapture log;
    // Failing also takes the stack out of the open state it had, so the send below gives 0 and no
    // longer -1.
    EXPECT_FALSE(udp.Open(":abc"));  // no host: the sender stays closed
    EXPECT_EQ(udp.Mode(), UdpStack::MODE_CLOSED);
    EXPECT_EQ(udp.Send(&byte, 1), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("NETWORK(ERR): Incorrect Port\r\n"), std::string::npos);
    EXPECT_NE(text.find("NETWORK(ERR): gethostbyname error: \r\n"), std::string::npos);
}

}  // namespace
