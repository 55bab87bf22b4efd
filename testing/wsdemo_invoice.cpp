/*
 * Supplies one fixed JSON reply with three invoices, the last a credit note against the first. The
 * text is the same at each call, so tests can compare results derived from it. It mixes cases a
 * decoder has to handle: null, empty and nested arrays, negative numbers, booleans and decimals
 * with trailing zeros.
 */
#include "testing/wsdemo_invoice.h"

namespace ws {

std::string demoInvoiceReply() {
  // Names carry raw UTF-8 and \u escapes alike, as real answers do.
  return R"j({"estado":"ok","mensaje":"Consulta realizada correctamente","ejercicio":"2026",)j"
         R"j("emisor":{"nif":"B84512397","razon_social":"Distribuciones Pe\u00f1alara, S.L.",)j"
         R"j("domicilio":{"via":"Calle de Alcalá, 214","cp":"28028","poblacion":"Madrid"}},)j"
         R"j("facturas":[)j"
         R"j({"serie":"A","numero":1021,"fecha":"2026-01-15","vencimiento":"2026-02-14",)j"
         R"j("cliente":{"nif":"12345678Z","nombre":"José Ángel Muñoz Pérez"},)j"
         R"j("lineas":[)j"
         R"j({"concepto":"Revisión anual de caldera","cantidad":1,"precio":85.50,"iva":21,"importe":103.46},)j"
         R"j({"concepto":"Sustitución de termopar","cantidad":2,"precio":12.75,"iva":21,"importe":30.86}],)j"
         R"j("base":111.00,"cuota_iva":23.32,"total":134.32,"pagada":true,"cobros":[{"fecha":"2026-01-20","importe":134.32,"medio":"transferencia"}]},)j"
         R"j({"serie":"A","numero":1022,"fecha":"2026-02-03","vencimiento":"2026-03-05",)j"
         R"j("cliente":{"nif":"B76543210","nombre":"Compañía Eléctrica del Sur, S.A."},)j"
         R"j("lineas":[)j"
         R"j({"concepto":"Instalación de cuadro eléctrico","cantidad":1,"precio":1250.00,"iva":21,"importe":1512.50},)j"
         R"j({"concepto":"Cableado (metros)","cantidad":45,"precio":3.20,"iva":21,"importe":174.24},)j"
         R"j({"concepto":"Desplazamiento","cantidad":1,"precio":35.00,"iva":21,"importe":42.35}],)j"
         R"j("base":1429.00,"cuota_iva":300.09,"total":1729.09,"pagada":false,"cobros":[]},)j"
         R"j({"serie":"R","numero":7,"fecha":"2026-02-11","vencimiento":null,)j"
         R"j("cliente":{"nif":"X1234567L","nombre":"Françoise Lefèvre Núñez"},)j"
         R"j("rectifica":{"serie":"A","numero":1021},)j"
         R"j("lineas":[{"concepto":"Abono por desplazamiento duplicado","cantidad":-1,"precio":12.75,"iva":21,"importe":-15.43}],)j"
         R"j("base":-12.75,"cuota_iva":-2.68,"total":-15.43,"pagada":true,"cobros":[]}],)j"
         R"j("totales":{"facturas":3,"base_imponible":1527.25,"cuota_iva":320.73,"total":1847.98},)j"
         R"j("generado":"2026-02-12T09:30:00+01:00"})j";
}

}  // namespace ws
