#pragma once

#include "TableDefinition.h"

#include <vector>

namespace db {

class Connection;

// The 21 tables of the current schema version.
const TableSpec& subscriptionsSpec();
const TableSpec& outboundHandlersSpec();
const TableSpec& outboundHandlerGroupsSpec();
const TableSpec& outboundHandlerGroupRelationsSpec();
const TableSpec& dnsRecordsSpec();
const TableSpec& atomicDomainSetsSpec();
const TableSpec& geoDomainsSpec();
const TableSpec& greatDomainSetsSpec();
const TableSpec& atomicIpSetsSpec();
const TableSpec& greatIpSetsSpec();
const TableSpec& appSetsSpec();
const TableSpec& appsSpec();
const TableSpec& cidrsSpec();
const TableSpec& sshServersSpec();
const TableSpec& commonSshKeysSpec();
const TableSpec& customRouteModesSpec();
const TableSpec& handlerSelectorsSpec();
const TableSpec& selectorHandlerRelationsSpec();
const TableSpec& selectorHandlerGroupRelationsSpec();
const TableSpec& selectorSubscriptionRelationsSpec();
const TableSpec& dnsServersSpec();

// In creation order.
const std::vector<const TableSpec*>& allTableSpecs();

// Creates each table that does not exist yet, in order, then the lookup indexes.
void createAllTables(Connection& connection);
// Indexes on the columns that lookups and cascades search by but no key starts with: the set
// names of the set-member tables and the node ids of the node relations (without these a
// node delete scans every membership). IF NOT EXISTS, so safe on every open.
void createLookupIndexes(Connection& connection);

} // namespace db
