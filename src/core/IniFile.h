#pragma once
// The reader of every settings file: sections of key=value lines, looked up without regard to
// case, duplicates kept in file order with the first one winning.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "types/EngineString.h"

class Stream;

class IniItem {
public:
    IniItem() = default;
    IniItem(const String& key, const String& value) : m_strKey(key), m_strValue(value) {}
    virtual ~IniItem() = default;
    IniItem(const IniItem&) = default;
    IniItem& operator=(const IniItem&) = default;

    String m_strKey;
    String m_strValue;
    String m_strComment;  // always empty
};

class IniField {
public:
    explicit IniField(const String& name) : m_strName(name) {}
    virtual ~IniField() = default;

    const String& GetName() const { return m_strName; }
    int GetItemCount() const { return static_cast<int>(m_vItems.size()); }
    // The first item of the key, or null.
    const IniItem* FindItem(const String& key) const;
    // Empty when absent or out of range.
    String GetValue(const String& key) const;
    int GetInt(const String& key) const;  // atoi of the value; 0 when absent
    String GetItemValue(int index) const;
    String GetItemKey(int index) const;

    void AddItem(const IniItem& item) { m_vItems.push_back(item); }

private:
    String m_strName;
    std::vector<IniItem> m_vItems;
};

class IniFile {
public:
    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    virtual ~IniFile();

    // Replaces what was loaded. A file that cannot be opened logs "Open ini file err: %s" and
    // gives false; an empty or unreadable file gives no sections and true.
    bool Load(const String& path);
    // Appends the sections read from the stream's read position to its end; null adds nothing.
    void Parse(Stream* stream);
    void Clear();

    const String& GetFileName() const { return m_strFileName; }
    int GetSectionCount() const { return static_cast<int>(m_vFields.size()); }
    IniField* GetSection(int index) const;
    IniField* FindSection(const String& name) const;
    String GetSectionName(int index) const;
    int GetItemCount(const String& section) const;
    String GetValue(const String& section, const String& key) const;
    String GetValueOr(const String& section, const String& key, const char* fallback) const;
    String GetValueAt(int index, const String& key) const;
    String GetItemValue(const String& section, int index) const;

private:
    void AddSection(std::unique_ptr<IniField> field);

    String m_strFileName;
    std::vector<std::unique_ptr<IniField>> m_vFields;
    // The first section of each name, by its name in lower case: a file of many sections is
    // looked up in constant time.
    std::unordered_map<std::string, IniField*> m_mFirstByName;
};
