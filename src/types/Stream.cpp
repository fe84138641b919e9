/*
 * Codes length-prefixed texts over the abstract Read and Write, and implements both on one memory
 * block that holds the object and its bytes. Create allocates the block and returns it counted;
 * Write fills it and Read consumes it through separate positions, bounded by the fixed size.
 * ReadStreamLine cuts any stream into text lines.
 */
#include "types/Stream.h"

#include <cstring>
#include <new>

bool Stream::WriteString(const String& text)
{
    const int length = text.Length();
    if (length <= 254) {
        const unsigned char lengthByte = static_cast<unsigned char>(length);
        if (!Write(1, &lengthByte)) return false;
        return length == 0 || Write(length, text.c_str());
    }
    // A length of 300 (0x012C) gives the header 255, 44, 1. The low 16 bits are kept and that same
    // count of bytes is written, so header and text agree.
    const int stored = length & 0xFFFF;
    const unsigned char header[3] = {255, static_cast<unsigned char>(stored & 0xFF),
                                     static_cast<unsigned char>(stored >> 8)};
    if (!Write(3, header)) return false;
    return stored == 0 || Write(stored, text.c_str());
}

bool Stream::ReadString(char* buffer)
{
    buffer[0] = '\0';
    unsigned char length = 0;
    if (!Read(1, &length)) return false;
    // A first byte of 255 is a plain length here, as WriteCString can write it, not the long-form
    // marker of WriteString.
    if (length != 0 && !Read(length, buffer)) return false;
    buffer[length] = '\0';
    return true;
}

bool Stream::WriteCString(const char* text, int maxLength)
{
    if (text == nullptr) text = "";
    size_t length = std::strlen(text);
    // One length byte cannot announce more than 255.
    const size_t limit = maxLength < 0 ? 0 : (maxLength > 255 ? 255 : static_cast<size_t>(maxLength));
    if (length > limit) length = limit;
    const unsigned char lengthByte = static_cast<unsigned char>(length);
    if (!Write(1, &lengthByte)) return false;
    return length == 0 || Write(static_cast<int>(length), text);
}

MemStream::MemStream(int size)
{
    m_nSize = size;
    m_nState = size == 0 ? STREAM_STATE_END : STREAM_STATE_DATA;
    m_nReadPos = 0;
    m_nWritePos = 0;
    Data()[size] = '\0';
}

template <class T>
T* MemStream::Allocate(int size)
{
    if (size < 0) return nullptr;
    // The extra byte holds the closing NUL. Raw global new pairs with the class's own operator
    // delete, which runs when unref drops the last reference.
    void* memory = ::operator new(sizeof(T) + static_cast<size_t>(size) + 1, std::nothrow);
    if (memory == nullptr) return nullptr;
    return ::new (memory) T(size);
}

ref_ptr<MemStream> MemStream::Create(int size) { return ref_ptr<MemStream>(Allocate<MemStream>(size)); }

ref_ptr<FileMemStream> FileMemStream::Create(int size)
{
    return ref_ptr<FileMemStream>(Allocate<FileMemStream>(size));
}

// Data() starts at sizeof(MemStream), so a field added to FileMemStream would overlap the first
// data bytes.
static_assert(sizeof(FileMemStream) == sizeof(MemStream), "the data follows the object");

char* MemStream::Data() { return reinterpret_cast<char*>(this) + sizeof(MemStream); }

bool MemStream::Read(int count, void* destination)
{
    if (count < 0 || static_cast<int64_t>(m_nReadPos) + count > m_nSize) return false;
    if (count > 0) std::memcpy(destination, Data() + m_nReadPos, static_cast<size_t>(count));
    m_nReadPos += count;
    if (m_nReadPos == m_nSize) m_nState = STREAM_STATE_END;
    return true;
}

bool MemStream::Write(int count, const void* source)
{
    if (count < 0 || static_cast<int64_t>(m_nWritePos) + count > m_nSize) return false;
    if (count > 0) std::memcpy(Data() + m_nWritePos, source, static_cast<size_t>(count));
    m_nWritePos += count;
    return true;
}

void MemStream::Rewind()
{
    m_nReadPos = 0;
    m_nWritePos = 0;
}

bool ReadStreamLine(int bufferSize, char* buffer, Stream& stream)
{
    if (bufferSize <= 0 || buffer == nullptr) return false;
    buffer[0] = '\0';
    if (bufferSize == 1) return false;
    char c = 0;
    bool consumed = false;
    while (stream.Read(1, &c)) {
        consumed = true;
        if (c != '\r') break;
    }
    if (!consumed) return false;
    int stored = 0;
    if (c != '\r' && c != '\n') {
        buffer[stored++] = c;
        // The room test comes before Read, so a full buffer leaves the next byte in the stream:
        // with bufferSize 4, "abcdef" and a line feed give "abc", "def", then an empty line.
        while (stored < bufferSize - 1 && stream.Read(1, &c) && c != '\n') {
            if (c != '\r') buffer[stored++] = c;
        }
    }
    buffer[stored] = '\0';
    return true;
}
