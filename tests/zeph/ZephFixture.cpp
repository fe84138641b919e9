/*
 * Archives are built from a map of member names to bytes, and each engine test gets an emptied
 * log, an emptied request record and a fresh folder. Starting the engine is a separate call, so a
 * test can first write the files the engine should find.
 */
#include "ZephFixture.h"

#include <zip.h>

#include <filesystem>

namespace zephtest {

bool WriteZip(const std::string& path, const std::map<std::string, std::string>& members)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, bytes] : members) {
        if (!name.empty() && name.back() == '/') {
            if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) return false;
            continue;
        }
        // libzip copies the bytes when the archive is closed: keep them alive until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // The archive takes over the source only when the add succeeds, so on failure it is freed
        // here.
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

std::string StreamText(const ref_ptr<FileMemStream>& stream)
{
    // A null stream gets its own text, which keeps a failed read apart from an empty file.
    return stream ? std::string(stream->Data(), static_cast<size_t>(stream->Size())) : std::string("<null>");
}

void EngineTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/zeph_work");
    zeph::ClearEngineLog();
    zeph::ClearResourceRequests();
}

void EngineTest::TearDown() { zeph::system_uninit(); }

void EngineTest::StartEngine(zeph::ISysCallback* callback, bool looseFiles)
{
    // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, callback, 1, String(m_strWork.c_str()), "engine",
                                  nullptr, looseFiles, false, 0));
}

}  // namespace zephtest
