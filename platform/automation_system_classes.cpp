/*
 * Registers a factory making a new XmlHttpRequest under its class id, then ties the ProgID to that
 * id.
 */
#include "platform/automation_registry.h"
#include "platform/xml_http_request.h"

namespace ws {

void registerSystemClasses(ClassRegistry& registry) {
  registry.registerClass(xmlHttpClassId(), [] { return Ref<Dispatch>(new XmlHttpRequest()); });
  registry.registerProgId(kXmlHttpProgId, xmlHttpClassId());
}

}  // namespace ws
