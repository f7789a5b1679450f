// platform/linux/sys/net.cpp - numeric addresses and the hosts file, which is all the print
// server's address needs without a C library: a server is a local socket, localhost, an
// address, or a name the machine's /etc/hosts gives. Names are not looked up in the DNS.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Ipv4(const char* text, uint8_t out[4]) {
  const char* p = text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *p++ != '.') return false;
    int value = 0, digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 4) {
      value = value * 10 + (*p++ - '0');
      ++digits;
    }
    // No leading zero: "010" would be octal to some readers.
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && p[-digits] == '0')) return false;
    out[part] = static_cast<uint8_t>(value);
  }
  return *p == 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Eight groups, "::" for a run of zeros, the last 32 bits may be written as an IPv4 address.
bool Ipv6(const char* text, uint8_t out[16]) {
  uint16_t groups[8] = {};
  int count = 0, gap = -1;
  const char* p = text;
  if (p[0] == ':' && p[1] == ':') {
    gap = 0;
    p += 2;
  } else if (p[0] == ':') {
    return false;
  }
  while (*p != 0) {
    if (count == 8) return false;
    const char* start = p;
    int value = 0;
    while (HexDigit(*p) >= 0 && p - start < 4)
      value = value * 16 + HexDigit(*p++);
    if (*p == '.' && count <= 6) {
      uint8_t v4[4];
      if (!Ipv4(start, v4)) return false;
      groups[count++] = static_cast<uint16_t>(v4[0] << 8 | v4[1]);
      groups[count++] = static_cast<uint16_t>(v4[2] << 8 | v4[3]);
      p = start + strlen(start);
      break;
    }
    if (p == start) return false;
    groups[count++] = static_cast<uint16_t>(value);
    if (*p == 0) break;
    if (*p++ != ':') return false;
    if (*p == ':') {
      if (gap >= 0) return false;
      gap = count;
      ++p;
    } else if (*p == 0) {
      return false;
    }
  }
  if (gap < 0 ? count != 8 : count == 8) return false;
  uint16_t full[8] = {};
  const int tail = gap < 0 ? 0 : count - gap;
  for (int i = 0; i < count - tail; ++i)
    full[i] = groups[i];
  for (int i = 0; i < tail; ++i)
    full[8 - tail + i] = groups[gap + i];
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<uint8_t>(full[i] >> 8);
    out[2 * i + 1] = static_cast<uint8_t>(full[i]);
  }
  return true;
}

struct Found {
  addrinfo info;
  sockaddr_in6 address;  // room for either family
};
constexpr int kFoundCapacity = 4;
Found found_[kFoundCapacity];

// Adds the address in text to the answers when it is one of the family asked for.
bool Add(const char* text, int family, uint16_t port, int socktype, int* count) {
  Found& f = found_[*count];
  f = Found{};
  uint8_t bytes[16];
  if ((family == AF_UNSPEC || family == AF_INET) && Ipv4(text, bytes)) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&f.address);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    memcpy(&v4->sin_addr, bytes, 4);
    f.info.ai_family = AF_INET;
    f.info.ai_addrlen = sizeof(sockaddr_in);
  } else if ((family == AF_UNSPEC || family == AF_INET6) && Ipv6(text, bytes)) {
    f.address.sin6_family = AF_INET6;
    f.address.sin6_port = htons(port);
    memcpy(&f.address.sin6_addr, bytes, 16);
    f.info.ai_family = AF_INET6;
    f.info.ai_addrlen = sizeof(sockaddr_in6);
  } else {
    return false;
  }
  f.info.ai_socktype = socktype;
  f.info.ai_addr = reinterpret_cast<sockaddr*>(&f.address);
  if (*count > 0) found_[*count - 1].info.ai_next = &f.info;
  ++*count;
  return true;
}

}  // namespace

extern "C" {

int inet_pton(int family, const char* text, void* out) {
  if (family == AF_INET) return Ipv4(text, static_cast<uint8_t*>(out)) ? 1 : 0;
  if (family == AF_INET6) return Ipv6(text, static_cast<uint8_t*>(out)) ? 1 : 0;
  errno = EAFNOSUPPORT;
  return -1;
}

// getaddrinfo with the hosts file named, for the tests. The answers live in the base's own
// records until the next call: freeaddrinfo has nothing to give back.
int linux_base_getaddrinfo(const char* hosts_file, const char* host, const char* service,
                           const addrinfo* hints, addrinfo** found) {
  *found = nullptr;
  const int family = hints != nullptr ? hints->ai_family : AF_UNSPEC;
  const int socktype = hints != nullptr ? hints->ai_socktype : 0;
  char* end = nullptr;
  const long port = service != nullptr ? strtol(service, &end, 10) : 0;
  if (service != nullptr && (*end != 0 || port < 0 || port > 65535)) return EAI_SERVICE;
  if (host == nullptr) return EAI_NONAME;
  int count = 0;
  if (!Add(host, family, static_cast<uint16_t>(port), socktype, &count)) {
    // "address name alias...", a '#' to the line's end is a comment.
    FILE* hosts = fopen(hosts_file, "re");
    if (hosts == nullptr) return EAI_NONAME;
    char line[512];
    while (count < kFoundCapacity && fgets(line, sizeof line, hosts) != nullptr) {
      line[strcspn(line, "#\n")] = 0;
      char* words[16];
      int n = 0;
      for (char* p = line; n < 16;) {
        p += strspn(p, " \t\r");
        if (*p == 0) break;
        words[n++] = p;
        p += strcspn(p, " \t\r");
        if (*p != 0) *p++ = 0;
      }
      for (int i = 1; i < n; ++i) {
        if (strcasecmp(words[i], host) != 0) continue;
        Add(words[0], family, static_cast<uint16_t>(port), socktype, &count);
        break;
      }
    }
    fclose(hosts);
  }
  if (count == 0) return EAI_NONAME;
  *found = &found_[0].info;
  return 0;
}

int getaddrinfo(const char* host, const char* service, const addrinfo* hints, addrinfo** found) {
  return linux_base_getaddrinfo("/etc/hosts", host, service, hints, found);
}

void freeaddrinfo(addrinfo*) {}

const char* gai_strerror(int error) {
  return error == EAI_SERVICE ? "Servname not supported for ai_socktype"
                              : "Name or service not known";
}

}  // extern "C"
