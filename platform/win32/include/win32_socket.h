#pragma once
// Windows Sockets names over the BSD sockets of the system. The BSD calls themselves
// (socket, connect, send, recv, select, setsockopt, ...) are the system's own.
#include "win32_types.h"
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>

typedef uintptr_t SOCKET;
typedef unsigned long u_long;
#define INVALID_SOCKET ((SOCKET)(~(uintptr_t)0))
#define SOCKET_ERROR (-1)


// shutdown() directions. Shutting a socket down wakes a wait or receive on another thread
// without freeing the descriptor under it; close it once that thread is done.
#define SD_RECEIVE SHUT_RD
#define SD_SEND SHUT_WR
#define SD_BOTH SHUT_RDWR

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
typedef struct WSAData {
    WORD wVersion;       // the version the caller is to use
    WORD wHighVersion;   // the highest version the layer supports (2.2)
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
} WSADATA, *LPWSADATA;

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEINVAL 10022
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAENOTSOCK 10038
#define WSAEADDRINUSE 10048
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093

// Counts starts as Windows does; grants min(requested, 2.2); versions below 1.0 are refused.
int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WINAPI WSACleanup();
// The calling thread's last socket error, as a WSAE code (other errors: 10000 + errno).
int WINAPI WSAGetLastError();
// Shuts the socket down first, so that a peer sees the end at once, then closes it.
int WINAPI closesocket(SOCKET s);
// FIONBIO only: a non-zero *argp makes the socket non-blocking.
int WINAPI ioctlsocket(SOCKET s, long cmd, u_long* argp);

// Test hooks: the number of starts not yet cleaned up, and a forced start failure
// (0 clears it; otherwise WSAStartup returns that code).
int Win32SocketStartCount();
void Win32SetSocketStartupFailure(int error);
