// OSC in: a UDP socket of our own, bound to the address asked for (liblo's servers bind to every
// interface), read on a thread of its own; liblo reads each message, the address space
// (session/osc_addresses.h) makes it a key, and the key waits in the ring for the reads.
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <lo/lo.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "backends/osc/osc.h"
#include "session/osc_addresses.h"

namespace qel::io {
namespace {

constexpr size_t kMaxPacket = 65536;  // the most a UDP datagram carries
constexpr int kStopCheck_ms = 50;     // how soon the thread sees it must end
constexpr int kMaxBundleDepth = 8;    // bundles within bundles beyond this are junk
constexpr size_t kBundleHead = 16;    // "#bundle", its end, and the time tag
constexpr int kMaxArguments = 2;      // more than any address takes

uint32_t BigEndian32(const char* at) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(at);
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// liblo's arguments lie where the message put them, not always aligned as lo_arg is: read whole.
template <typename T>
double NumberAt(const lo_arg* value) {
  T number;
  std::memcpy(&number, value, sizeof number);
  return double(number);
}

OscArgument ArgumentOf(char type, const lo_arg* value) {
  switch (type) {
    case LO_INT32:
      return {OscArgument::Kind::kNumber, NumberAt<int32_t>(value)};
    case LO_FLOAT:
      return {OscArgument::Kind::kNumber, NumberAt<float>(value)};
    case LO_INT64:
      return {OscArgument::Kind::kNumber, NumberAt<int64_t>(value)};
    case LO_DOUBLE:
      return {OscArgument::Kind::kNumber, NumberAt<double>(value)};
    case LO_STRING:
    case LO_SYMBOL:
      return {OscArgument::Kind::kText, 0, reinterpret_cast<const char*>(value)};
    default:
      return {};
  }
}

// Where the socket is bound, as numbers ("127.0.0.1:9000").
std::string BoundAddress(int fd) {
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> port{};
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0 ||
      getnameinfo(reinterpret_cast<sockaddr*>(&bound), size, host.data(), host.size(), port.data(),
                  port.size(), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  return std::string(host.data()) + ":" + port.data();
}

class UdpOscIn final : public OscIn {
 public:
  explicit UdpOscIn(int fd) : fd_(fd), address_(BoundAddress(fd)), thread_([this] { Receive(); }) {}
  ~UdpOscIn() override {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  UdpOscIn(const UdpOscIn&) = delete;
  UdpOscIn& operator=(const UdpOscIn&) = delete;

  std::string address() const override { return address_; }

  std::string IgnoredText() override {
    dropped_ += keys_.TakeDropped();
    const std::pair<uint64_t, const char*> counts[] = {
        {malformed_.load(), "malformed packets"},
        {unknown_.load(), "messages to unknown addresses"},
        {bad_.load(), "messages with arguments no key stands for"},
        {dropped_, "keys dropped, coming faster than the program took them"},
    };
    std::string text;
    for (const auto& [count, what] : counts) {
      if (count == 0) continue;
      text += (text.empty() ? "ignored " : ", ") + std::to_string(count) + " " + what;
    }
    return text;
  }

 private:
  void Receive() {
    std::vector<char> packet(kMaxPacket);  // the one buffer, made before anything comes
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, kStopCheck_ms) <= 0) continue;
      const ssize_t size = recv(fd_, packet.data(), packet.size(), MSG_TRUNC);
      if (size < 0) continue;
      if (size_t(size) > packet.size()) {
        ++malformed_;
        continue;
      }
      TakePacket(packet.data(), size_t(size), 0);
    }
  }

  // A bundle's messages are taken at once, whatever their time tag says.
  void TakePacket(char* data, size_t size, int depth) {
    if (size >= 8 && std::memcmp(data, "#bundle", 8) == 0) {
      if (depth == kMaxBundleDepth || size < kBundleHead) {
        ++malformed_;
        return;
      }
      for (size_t at = kBundleHead; at < size;) {
        const size_t element = size - at >= 4 ? BigEndian32(data + at) : SIZE_MAX;
        if (element > size - at - 4) {
          ++malformed_;
          return;
        }
        TakePacket(data + at + 4, element, depth + 1);
        at += 4 + element;
      }
      return;
    }
    TakeMessage(data, size);
  }

  void TakeMessage(char* data, size_t size) {
    int result = 0;
    lo_message message = lo_message_deserialise(data, size, &result);
    if (!message) {
      ++malformed_;
      return;
    }
    const int count = lo_message_get_argc(message);
    const char* types = lo_message_get_types(message);
    lo_arg** values = lo_message_get_argv(message);
    std::array<OscArgument, kMaxArguments> arguments{};
    for (int i = 0; i < count && i < kMaxArguments; ++i)
      arguments[i] = ArgumentOf(types[i], values[i]);
    // The path is the message's first string, checked by liblo.
    const OscReading reading =
        count > kMaxArguments
            ? OscReading{{}, OscRefusal::kBadArguments}
            : ReadOscMessage(data, std::span<const OscArgument>(arguments.data(), size_t(count)));
    lo_message_free(message);
    if (reading.refusal == OscRefusal::kUnknownAddress) ++unknown_;
    if (reading.refusal == OscRefusal::kBadArguments) ++bad_;
    if (!reading.key.empty()) keys_.Push(reading.key);  // a full ring counts what it drops
  }

  const int fd_;
  const std::string address_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> malformed_{0}, unknown_{0}, bad_{0};
  uint64_t dropped_ = 0;
  std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace

std::unique_ptr<OscIn> MakeOscIn(const OscEndpoint& where, std::string* error) {
  const std::string named = where.host + ":" + std::to_string(where.port);
  addrinfo hints{};  // a family of zero: IPv4 or IPv6, as HOST says
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failure =
          getaddrinfo(where.host.c_str(), std::to_string(where.port).c_str(), &hints, &found);
      failure != 0) {
    *error = "cannot listen on " + named + ": " + gai_strerror(failure);
    return nullptr;
  }
  int fd = -1;
  int bind_error = 0;
  for (const addrinfo* at = found; at && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd >= 0 && bind(fd, at->ai_addr, at->ai_addrlen) != 0) {
      bind_error = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *error = "cannot listen on " + named + ": " + std::strerror(bind_error);
    return nullptr;
  }
  return std::make_unique<UdpOscIn>(fd);
}

}  // namespace qel::io
