/*
 * Registers the HTTP request class under its class id and its ProgID, so that both lead to one
 * factory.
 */
#include "automation/automation_registry.h"
#include "automation/xml_http_request.h"

namespace ws {

void registerSystemClasses(ClassRegistry& registry) {
  registry.registerClass(xmlHttpClassId(), [](Ref<Dispatch>& pInstance) {
    pInstance = Ref<Dispatch>(new XmlHttpRequest());
    return S_OK;
  });
  registry.registerProgId(kXmlHttpProgId, xmlHttpClassId());
}

}  // namespace ws
