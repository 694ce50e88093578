#include "files/pending_file.h"
#include "files/whole_file.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelorin::files {
namespace {

namespace fs = std::filesystem;

class WholeFile : public pelorin::testing::ScratchFolder {
protected:
    std::vector<std::string> Names() const { return FilesInFolder(); }
    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream(path) << text;
    }
};

TEST_F(WholeFile, writes_a_new_file_with_the_umask_permissions)
{
    const mode_t old = ::umask(027);
    const auto written = WriteWholeFile(PathOf("a.svg"), "drawing", false);
    ::umask(old);
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(Read(PathOf("a.svg")), "drawing");
    EXPECT_EQ(fs::status(PathOf("a.svg")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.svg"});
}

TEST_F(WholeFile, replaces_a_regular_file_only_when_asked_and_keeps_its_permissions)
{
    Put(PathOf("a.svg"), "old");
    fs::permissions(PathOf("a.svg"), fs::perms::owner_read | fs::perms::owner_write);

    const auto refused = WriteWholeFile(PathOf("a.svg"), "new", false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("give --force"), std::string::npos) << refused.error();
    EXPECT_EQ(Read(PathOf("a.svg")), "old");

    ASSERT_TRUE(WriteWholeFile(PathOf("a.svg"), "new", true).has_value());
    EXPECT_EQ(Read(PathOf("a.svg")), "new");
    EXPECT_EQ(fs::status(PathOf("a.svg")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.svg"});
}

// Whatever is not a regular file stays exactly what it was, forced or not.
TEST_F(WholeFile, refuses_links_directories_pipes_sockets_and_devices)
{
    Put(PathOf("target"), "precious");
    fs::create_symlink(PathOf("target"), PathOf("link"));
    fs::create_symlink(PathOf("nowhere"), PathOf("dangling"));
    fs::create_directory(PathOf("folder"));
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {PathOf("link"), "a symbolic link"}, {PathOf("dangling"), "a symbolic link"},
        {PathOf("folder"), "a directory"},   {PathOf("pipe"), "a named pipe"},
        {PathOf("socket"), "a socket"},      {"/dev/full", "a device"},
        {"/dev/null", "a device"},
    };
    const auto before = Names();
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            const auto written = WriteWholeFile(c.path, "overwritten", force);
            ASSERT_FALSE(written.has_value()) << c.path;
            EXPECT_NE(written.error().find(c.says), std::string::npos) << written.error();
        }
    }
    ::close(sock);
    EXPECT_EQ(Names(), before) << "a temporary file was left, or something was replaced";
    EXPECT_TRUE(fs::is_symlink(PathOf("link")));
    EXPECT_TRUE(fs::is_symlink(PathOf("dangling")));
    EXPECT_FALSE(fs::exists(PathOf("nowhere")));
    EXPECT_EQ(Read(PathOf("target")), "precious");
    EXPECT_TRUE(fs::is_fifo(PathOf("pipe")));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A set-ID or sticky bit was granted to the old bytes, not to the new.
TEST_F(WholeFile, a_replaced_file_loses_its_set_id_and_sticky_bits)
{
    Put(PathOf("a.pdf"), "old");
    ASSERT_EQ(::chmod(PathOf("a.pdf").c_str(), 07755), 0);
    ASSERT_TRUE(WriteWholeFile(PathOf("a.pdf"), "new", true).has_value());
    struct stat info {};
    ASSERT_EQ(::stat(PathOf("a.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The temporary name does not grow with the file's, so the longest name a
// folder allows can be written.
TEST_F(WholeFile, a_name_of_the_longest_length_allowed_can_be_written)
{
    const std::string name(255 - 4, 'n');
    for (const bool replace : {false, true}) {
        const auto written = WriteWholeFile(PathOf(name + ".dxf"), "drawing", replace);
        ASSERT_TRUE(written.has_value()) << written.error();
    }
    EXPECT_EQ(Names(), std::vector<std::string>{name + ".dxf"});
}

// Each way a new file can take its name, alone, as on a file system that
// has only that one: it writes the whole file and never replaces one that
// appeared meanwhile.
TEST_F(WholeFile, every_way_of_committing_a_new_file_refuses_to_replace_one)
{
    for (const NewFileCommit way : kNewFileCommits) {
        const std::array ways{way};
        const std::string path = PathOf("new.dxf");
        auto pending = PendingFile::Beside(path);
        ASSERT_TRUE(pending.has_value()) << pending.error();
        ASSERT_TRUE(pending->Fill("whole", 0640).has_value());
        const auto committed = pending->Commit(false, ways);
        ASSERT_TRUE(committed.has_value()) << committed.error();
        EXPECT_EQ(Read(path), "whole");
        EXPECT_EQ(fs::status(path).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

        auto late = PendingFile::Beside(path);
        ASSERT_TRUE(late.has_value());
        ASSERT_TRUE(late->Fill("late", 0640).has_value());
        const auto refused = late->Commit(false, ways);
        ASSERT_FALSE(refused.has_value());
        EXPECT_NE(refused.error().find("already exists"), std::string::npos) << refused.error();
        EXPECT_EQ(Read(path), "whole");
        EXPECT_EQ(Names(), std::vector<std::string>{"new.dxf"}) << "a temporary file was left";
        fs::remove(path);
    }
}

TEST_F(WholeFile, an_unwritable_place_is_a_clear_error_that_leaves_nothing)
{
    for (const std::string& path : {PathOf("missing/a.svg"), std::string("")}) {
        const auto written = WriteWholeFile(path, "drawing", true);
        ASSERT_FALSE(written.has_value()) << path;
        EXPECT_EQ(written.error().rfind("cannot write " + path + ": ", 0), 0u) << written.error();
    }
    EXPECT_TRUE(Names().empty());
}

// The temporary file goes with the program when a signal ends it mid-write.
TEST_F(WholeFile, an_interrupt_removes_the_temporary_file)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto pending = PendingFile::Beside(PathOf("a.pdf"));
            if (!pending || ::access(pending->Path().c_str(), F_OK) != 0) {
                ::_exit(3);
            }
            ::raise(signal);
            ::_exit(4); // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(Names().empty()) << Names().front();
    }
}

} // namespace
} // namespace pelorin::files
