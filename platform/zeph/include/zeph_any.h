#pragma once
// A user value kept on an engine object: empty, a 32-bit or 64-bit integer, a text or an
// untyped pointer. Reading a value as a type it does not hold gives that type's zero.
#include <cstdint>
#include <string>
#include <variant>

namespace zeph {

class Any {
public:
    enum Type { ANY_EMPTY = 0, ANY_INT = 1, ANY_INT64 = 2, ANY_STRING = 3, ANY_POINTER = 4 };

    Any() = default;
    Any(int value) : m_value(static_cast<int32_t>(value)) {}
    Any(long value) : m_value(static_cast<int64_t>(value)) {}
    Any(long long value) : m_value(static_cast<int64_t>(value)) {}
    // Unit ids are unsigned 64-bit: kept bit for bit as a 64-bit integer.
    Any(unsigned long value) : m_value(static_cast<int64_t>(value)) {}
    Any(unsigned long long value) : m_value(static_cast<int64_t>(value)) {}
    Any(const char* text) : m_value(std::string(text ? text : "")) {}
    Any(const std::string& text) : m_value(text) {}
    Any(void* pointer) : m_value(pointer) {}

    Type getType() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return getType() == ANY_EMPTY; }
    bool isInt() const { return getType() == ANY_INT; }
    bool isInt64() const { return getType() == ANY_INT64; }
    bool isString() const { return getType() == ANY_STRING; }
    bool isPointer() const { return getType() == ANY_POINTER; }

    int32_t getInt() const { return isInt() ? std::get<ANY_INT>(m_value) : 0; }
    // A 32-bit value widens; other types give 0.
    int64_t getInt64() const
    {
        if (isInt64()) return std::get<ANY_INT64>(m_value);
        return isInt() ? std::get<ANY_INT>(m_value) : 0;
    }
    uint64_t getUInt64() const { return static_cast<uint64_t>(getInt64()); }
    const std::string& getString() const
    {
        static const std::string empty;
        return isString() ? std::get<ANY_STRING>(m_value) : empty;
    }
    void* getPointer() const { return isPointer() ? std::get<ANY_POINTER>(m_value) : nullptr; }

    bool operator==(const Any& o) const { return m_value == o.m_value; }

private:
    std::variant<std::monostate, int32_t, int64_t, std::string, void*> m_value;
};

}  // namespace zeph
