#pragma once
// Byte streams shared with the engine layer: whole files and pack members are read into a
// memory stream and parsed from there.
#include <cstdint>

#include "types/EngineString.h"
#include "types/Referenced.h"

enum StreamState { STREAM_STATE_END = 2, STREAM_STATE_DATA = 4 };

class Stream {
public:
    virtual ~Stream() = default;

    // All count bytes or nothing: a read past the end fails and changes nothing.
    virtual bool Read(int count, void* destination) = 0;
    // One length byte and the text; 255, a little-endian 16-bit length and the text when longer.
    virtual bool WriteString(const String& text);
    virtual bool Write(int count, const void* source) = 0;
    virtual bool CanSeek() const = 0;
    virtual int Flags() const = 0;
    virtual void Rewind() = 0;
    virtual int Size() const = 0;
    // One length byte, then that many bytes; buffer must hold 256 bytes and is always terminated.
    virtual bool ReadString(char* buffer);
    // Length byte min(strlen, maxLength, 255), then the text.
    virtual bool WriteCString(const char* text, int maxLength);
    virtual int Kind() const { return 0; }

    int GetState() const { return m_nState; }
    int GetReadPos() const { return m_nReadPos; }
    int GetWritePos() const { return m_nWritePos; }

protected:
    int32_t m_nState = STREAM_STATE_END;
    int32_t m_nWritePos = 0;
    int32_t m_nReadPos = 0;
    int32_t m_nSize = 0;
};

// A fixed-size stream whose bytes follow the object in the same allocation, with one NUL
// after them so the data can be read as a C string. It never grows.
class MemStream : public CReferenced, public Stream {
public:
    // Null when size is negative or memory runs out. The data bytes are not cleared.
    static ref_ptr<MemStream> Create(int size);

    virtual char* Data();

    bool Read(int count, void* destination) override;
    bool Write(int count, const void* source) override;
    bool CanSeek() const override { return true; }
    int Flags() const override { return 0; }
    void Rewind() override;
    int Size() const override { return m_nSize; }

    static void operator delete(void* memory) { ::operator delete(memory); }

protected:
    explicit MemStream(int size);
    ~MemStream() override = default;

    template <class T>
    static T* Allocate(int size);
};

// The type of every whole-file read and every pack member.
class FileMemStream : public MemStream {
public:
    static ref_ptr<FileMemStream> Create(int size);

protected:
    friend class MemStream;
    explicit FileMemStream(int size) : MemStream(size) {}
    ~FileMemStream() override = default;
};

// Reads one line of at most bufferSize - 1 characters: carriage returns are dropped, a line
// feed ends the line and is consumed, a longer line continues on the next call. The buffer is
// always terminated. Returns false when not one byte could be read.
bool ReadStreamLine(int bufferSize, char* buffer, Stream& stream);
