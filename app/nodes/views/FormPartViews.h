#pragma once

namespace nodes {

class FieldRows;
class Hysteria2Form;
class ProtocolForm;
class RealitySecurityForm;
class ShadowsocksForm;
class SocksForm;
class SplitHttpTransportForm;
class TlsSecurityForm;
class TrojanForm;
class VlessForm;
class VmessForm;

// The rows of each part of the node form, bound to that part of the model. Each writes into the
// model as its controls change and asks for a rebuild when the form's shape changes.
void buildVmessPart(const FieldRows& rows, VmessForm& form);
void buildTrojanPart(const FieldRows& rows, TrojanForm& form);
void buildVlessPart(const FieldRows& rows, VlessForm& form);
void buildShadowsocksPart(const FieldRows& rows, ShadowsocksForm& form);
void buildSocksPart(const FieldRows& rows, SocksForm& form);
void buildHysteria2Part(const FieldRows& rows, Hysteria2Form& form);

// The stream section: transport, its settings, and the security.
void buildStreamSection(const FieldRows& rows, ProtocolForm& form);
void buildSplitHttpPart(const FieldRows& rows, SplitHttpTransportForm& form);

void buildTlsPart(const FieldRows& rows, TlsSecurityForm& form);
void buildRealityPart(const FieldRows& rows, RealitySecurityForm& form);

} // namespace nodes
