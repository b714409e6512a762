#pragma once
// One stored FTP site.
#include <cstdint>
#include <string>

#include "platform/guid.h"
#include "store/xml_object.h"

namespace ferrow {

class CSiteInfo : public CXmlObject {
 public:
  CSiteInfo();
  explicit CSiteInfo(std::wstring name);

  void Exchange(bool store, CXmlNode& node) override;

  // The site's address from protocol, server, port, user and password, without a path
  // ("ftp://user:password@server:2121/").
  std::wstring GetUrl() const;

  Guid m_id;
  std::wstring m_name;
  std::wstring m_server;
  int32_t m_port = 21;
  int32_t m_protocol = 0;  // scheme number of the URL model; 0 is FTP
  std::wstring m_user;
  std::wstring m_password;
};

}  // namespace ferrow
