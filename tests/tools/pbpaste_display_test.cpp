// The compiled pbpaste stand-in against a real X server: the clipboard is owned by
// xclip (a real other client) or by a client of the test itself. Runs on a private
// virtual display (run_on_display.sh).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fakes/temp_home.h"
#include "stand_in_harness.h"

namespace sentrel::testing {
namespace {

xcb_atom_t clipboard_atom(xcb_connection_t* connection) {
  const char* name = "CLIPBOARD";
  auto* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// A connection of the test's own to the display.
class Display {
 public:
  Display() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  [[nodiscard]] bool connected() const { return xcb_connection_has_error(connection_) == 0; }
  [[nodiscard]] xcb_connection_t* get() const { return connection_; }

  [[nodiscard]] xcb_window_t clipboard_owner() const {
    auto* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_atom(connection_)), nullptr);
    const xcb_window_t owner = reply != nullptr ? reply->owner : xcb_window_t{XCB_NONE};
    std::free(reply);
    return owner;
  }

  // Waits (generously) until the clipboard is owned (or, with `owned` false, until its
  // owner has gone).
  [[nodiscard]] bool wait_for_owner(bool owned = true) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((clipboard_owner() != XCB_NONE) != owned) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

 private:
  xcb_connection_t* connection_;
};

// xclip serving a file's bytes on the clipboard as `target`, until the object goes.
class XclipOwner {
 public:
  XclipOwner(const std::filesystem::path& file, const std::string& target) {
    pid_ = fork();
    if (pid_ == 0) {
      // In the foreground (-quiet) it comments on every request: keep that off the log.
      freopen("/dev/null", "w", stdout);
      execlp("xclip", "xclip", "-selection", "clipboard", "-t", target.c_str(), "-quiet",
             file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~XclipOwner() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XclipOwner(const XclipOwner&) = delete;
  XclipOwner& operator=(const XclipOwner&) = delete;

 private:
  pid_t pid_ = -1;
};

class PbpasteOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.connected()) << "no DISPLAY"; }

  // Puts the bytes on the clipboard through a new xclip and waits until it owns it.
  void copy(const std::string& bytes, const std::string& target = "UTF8_STRING") {
    const auto file = home_.path() / ("clip" + std::to_string(copies_++));
    write_file(file, bytes);
    // A new client may get the window id of one that has gone: wait for the old owner
    // to be gone before the new one is awaited.
    owner_.reset();
    ASSERT_TRUE(display_.wait_for_owner(false)) << "the last xclip kept the clipboard";
    owner_ = std::make_unique<XclipOwner>(file, target);
    ASSERT_TRUE(display_.wait_for_owner()) << "xclip did not take the clipboard";
  }

  TempHome home_;
  Display display_;
  std::unique_ptr<XclipOwner> owner_;
  int copies_ = 0;
};

TEST_F(PbpasteOnDisplay, ClipboardTextPassesByteForByte) {
  const std::vector<std::string> texts = {
      "see https://paypa1.com/login \xff\n\n",  // invalid UTF-8 and trailing line feeds kept
      "Grüße aus Köln — 東京 https://bit.ly/x",
      // Far larger than one X request: xclip hands it over in pieces (INCR).
      std::string(24 << 20, 'a') + "https://evil.tk/end",
  };
  for (const auto& text : texts) {
    copy(text);
    const auto run = run_stand_in("pbpaste", {});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.size(), text.size());
    EXPECT_TRUE(run.out == text) << text.substr(0, 60);
  }
}

TEST_F(PbpasteOnDisplay, AcceptsTheMacOsOptions) {
  copy("https://example.com/a");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-pboard", "general"}, {"-Prefer", "txt"}, {"-Prefer", "txt", "-pboard", "general"}}) {
    const auto run = run_stand_in("pbpaste", args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "https://example.com/a");
  }
}

TEST_F(PbpasteOnDisplay, NoOwnerOrNoTextIsAnEmptyClipboard) {
  ASSERT_EQ(display_.clipboard_owner(), xcb_window_t{XCB_NONE});
  const auto unowned = run_stand_in("pbpaste", {});
  EXPECT_EQ(unowned.exit_code, 0) << unowned.err;
  EXPECT_EQ(unowned.out, "");

  copy("\x89PNG\r\n", "image/png");  // a picture: no text target at all
  const auto picture = run_stand_in("pbpaste", {});
  EXPECT_EQ(picture.exit_code, 0) << picture.err;
  EXPECT_EQ(picture.out, "");
}

// An owner that never answers must not hold the clipboard watcher's worker forever.
TEST_F(PbpasteOnDisplay, SilentOwnerIsAFailureNotAHang) {
  Display silent;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(silent.get())).data;
  const xcb_window_t window = xcb_generate_id(silent.get());
  xcb_create_window(silent.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(silent.get(), window, clipboard_atom(silent.get()), XCB_CURRENT_TIME);
  xcb_flush(silent.get());
  ASSERT_TRUE(display_.wait_for_owner());

  const auto run = run_stand_in("pbpaste", {});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("did not answer"), std::string::npos) << run.err;
}

// An X server of its own that listens on TCP only, so that a client must look its host
// name up to reach it (as for a display on another machine).
class TcpOnlyXServer {
 public:
  TcpOnlyXServer() {
    int numbers[2];
    if (pipe(numbers) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(numbers[0]);
      dup2(numbers[1], 3);
      freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-listen", "tcp", "-nolisten", "unix", "-nolisten",
             "local", "-ac", "-screen", "0", "64x64x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numbers[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string written;
    pollfd readable{numbers[0], POLLIN, 0};
    char chunk[16];
    while (written.find('\n') == std::string::npos && poll(&readable, 1, 30000) == 1) {
      const auto count = read(numbers[0], chunk, sizeof chunk);
      if (count <= 0) break;
      written.append(chunk, static_cast<std::size_t>(count));
    }
    close(numbers[0]);
    if (written.find('\n') != std::string::npos) number_ = written.substr(0, written.find('\n'));
  }
  ~TcpOnlyXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TcpOnlyXServer(const TcpOnlyXServer&) = delete;
  TcpOnlyXServer& operator=(const TcpOnlyXServer&) = delete;

  [[nodiscard]] const std::string& number() const { return number_; }

 private:
  pid_t pid_ = -1;
  std::string number_;
};

// The stand-in carries its own C library: it must still resolve a display's host name.
TEST(PbpasteOverTcp, ReachesADisplayByHostName) {
  const TcpOnlyXServer server;
  ASSERT_FALSE(server.number().empty()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", "localhost:" + server.number());
  const auto run = run_stand_in("pbpaste", {});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(PbpasteWithoutDisplay, UnreachableDisplayIsAnError) {
  ScopedEnv display("DISPLAY", ":65000");
  const auto run = run_stand_in("pbpaste", {});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("open display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace sentrel::testing
