/*
 * Makes a registry's PostgreSQL schema, brings an older one up to date and judges the version a
 * database holds. createSchema runs the tables and functions, then the id and car-count scripts;
 * upgradeSchema runs those last two over a version 1 registry, so they must suit a new schema and
 * an old one alike. Inside the server, a function that adds records locks its table, takes ids
 * through carbook.take_ids and inserts; statement triggers then correct the car count and notify
 * listeners within the same transaction. versionProblem turns the stored version into nothing, a
 * mark for an upgrade or a refusal.
 */
#include "registry/server_schema.h"

#include "registry/server_connection.h"

namespace registry::server {

// The same name stands as a literal in carbook.tell_listeners() above its triggers, and the two
// must agree: a session listening on another channel gets no error, only silence. upgradeSchema
// does not replace that function, so a registry already made goes on using the name it was made
// with.
const char kChangesChannel[] = "carbook_changes";
// Reads the version and sets the session's lock timeout in one exchange. The version is column 0,
// where versionProblem looks for it. set_config is evaluated once for each row, so an empty
// schema_version gives no row and leaves the timeout unset; versionProblem reports such a registry
// as damaged. The timeout matters because the writing functions wait for table locks that another
// session may hold.
const char kCheckSession[] =
    "SELECT version, set_config('lock_timeout', $1, false) FROM carbook.schema_version";
// The same timeout without touching the carbook schema, so it also works where no registry has
// been made. The `false` makes the setting last for the session; `true` would drop it at the end
// of the transaction. A bare number is in milliseconds: '5000' waits at most five seconds for a
// lock.
const char kStartSession[] = "SELECT set_config('lock_timeout', $1, false)";
const char kNoRegistry[] = "the database holds no Carbook registry: carbook-tool create-registry makes one";
// A mark, not a sentence to show: versionProblem returns exactly this text for version 1, which
// tells a registry that can be upgraded from one that is refused.
const char kUpgradable[] = "version 1";
// template0 is needed because PostgreSQL lets a new database differ in encoding and locale only
// from that template. The C locale goes with every encoding and compares texts by their bytes,
// whatever locales the server's system has.
const char kMakeDatabase[] =
    "a registry's database is made with CREATE DATABASE name ENCODING 'WIN1251' LC_COLLATE 'C' "
    "LC_CTYPE 'C' TEMPLATE template0";

namespace {

// Texts hold what the folder's fields hold: at most 50 Windows-1251 bytes,
// no zero byte (the database's encoding makes a character a byte). Ids and
// references are the folder's 16-bit numbers. Ids are unique in each table,
// as the folder hands them out; numbers are unique over the cars, so of two
// workstations adding one number the constraint lets one in.
//
// Every write is one statement, a transaction of its own. A write that
// depends on what it reads holds its tables against other writers (SHARE
// ROW EXCLUSIVE: readers go on), always in the order cars, stations,
// districts, models, so no two writes wait for each other.
const char kSchema[] = R"sql(
CREATE SCHEMA carbook;
CREATE TABLE carbook.schema_version (version integer NOT NULL);

-- The id each table hands out next, as the folder's headers hold it.
-- Beside them, 'cars held': how many cars the cars table holds (kCarCount).
CREATE TABLE carbook.counters (
  name text PRIMARY KEY,
  next integer NOT NULL CONSTRAINT counters_next_check CHECK (next BETWEEN 0 AND 65535));
INSERT INTO carbook.counters VALUES ('districts', 0), ('models', 0), ('stations', 0), ('cars', 0);

-- pos is the order of the records, as the folder's file order.
CREATE TABLE carbook.districts (
  pos bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id integer NOT NULL UNIQUE CHECK (id BETWEEN 0 AND 65535),
  district varchar(50) NOT NULL);
CREATE INDEX ON carbook.districts (district, pos);
CREATE TABLE carbook.models (
  pos bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id integer NOT NULL UNIQUE CHECK (id BETWEEN 0 AND 65535),
  model varchar(50) NOT NULL);
CREATE INDEX ON carbook.models (model, pos);
CREATE TABLE carbook.stations (
  pos bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id integer NOT NULL UNIQUE CHECK (id BETWEEN 0 AND 65535),
  station varchar(50) NOT NULL,
  sid integer NOT NULL CHECK (sid BETWEEN 0 AND 65535));
CREATE INDEX ON carbook.stations (sid, pos);
CREATE TABLE carbook.cars (
  pos bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id integer NOT NULL UNIQUE CHECK (id BETWEEN 0 AND 65535),
  model varchar(50) NOT NULL,
  number varchar(50) NOT NULL CONSTRAINT cars_number_unique UNIQUE,
  owner varchar(50) NOT NULL,
  cid integer NOT NULL CHECK (cid BETWEEN 0 AND 65535),
  did integer NOT NULL CHECK (did BETWEEN 0 AND 65535));
CREATE INDEX ON carbook.cars (cid, pos);
CREATE INDEX ON carbook.cars (did, pos);

-- Records appended in their order, each with the id the table hands out
-- next; their ids.
CREATE FUNCTION carbook.append_districts(p_names varchar[]) RETURNS integer[] LANGUAGE plpgsql AS $$
DECLARE ids integer[];
BEGIN
  LOCK TABLE carbook.districts IN SHARE ROW EXCLUSIVE MODE;
  ids := carbook.take_ids('districts', cardinality(p_names));
  INSERT INTO carbook.districts (id, district)
    SELECT r.i, r.n FROM unnest(ids, p_names) WITH ORDINALITY AS r(i, n, o) ORDER BY r.o;
  RETURN ids;
END $$;

CREATE FUNCTION carbook.append_models(p_names varchar[]) RETURNS integer[] LANGUAGE plpgsql AS $$
DECLARE ids integer[];
BEGIN
  LOCK TABLE carbook.models IN SHARE ROW EXCLUSIVE MODE;
  ids := carbook.take_ids('models', cardinality(p_names));
  INSERT INTO carbook.models (id, model)
    SELECT r.i, r.n FROM unnest(ids, p_names) WITH ORDINALITY AS r(i, n, o) ORDER BY r.o;
  RETURN ids;
END $$;

CREATE FUNCTION carbook.append_stations(p_names varchar[], p_sids integer[]) RETURNS integer[]
LANGUAGE plpgsql AS $$
DECLARE ids integer[];
BEGIN
  LOCK TABLE carbook.stations IN SHARE ROW EXCLUSIVE MODE;
  ids := carbook.take_ids('stations', cardinality(p_names));
  INSERT INTO carbook.stations (id, station, sid)
    SELECT r.i, r.n, r.s FROM unnest(ids, p_names, p_sids) WITH ORDINALITY AS r(i, n, s, o) ORDER BY r.o;
  RETURN ids;
END $$;

-- A station's check and write, as the folder makes them under the
-- stations' and districts' locks, which a district's delete holds too.
CREATE FUNCTION carbook.add_station(p_name varchar, p_sid integer) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE carbook.stations IN SHARE ROW EXCLUSIVE MODE;
  LOCK TABLE carbook.districts IN SHARE MODE;
  IF NOT EXISTS (SELECT 1 FROM carbook.districts d WHERE d.id = p_sid) THEN RETURN 'district gone'; END IF;
  PERFORM carbook.append_stations(ARRAY[p_name], ARRAY[p_sid]);
  RETURN 'done';
END $$;

CREATE FUNCTION carbook.change_station(p_id integer, p_name varchar, p_sid integer) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE carbook.stations IN SHARE ROW EXCLUSIVE MODE;
  LOCK TABLE carbook.districts IN SHARE MODE;
  IF NOT EXISTS (SELECT 1 FROM carbook.districts d WHERE d.id = p_sid) THEN RETURN 'district gone'; END IF;
  UPDATE carbook.stations s SET station = p_name, sid = p_sid WHERE s.id = p_id;
  IF NOT FOUND THEN RETURN 'no match'; END IF;
  RETURN 'done';
END $$;

CREATE FUNCTION carbook.append_cars(p_models varchar[], p_numbers varchar[], p_owners varchar[],
                                    p_cids integer[], p_dids integer[]) RETURNS integer[]
LANGUAGE plpgsql AS $$
DECLARE ids integer[];
BEGIN
  LOCK TABLE carbook.cars IN SHARE ROW EXCLUSIVE MODE;
  ids := carbook.take_ids('cars', cardinality(p_numbers));
  INSERT INTO carbook.cars (id, model, number, owner, cid, did)
    SELECT r.i, r.m, r.n, r.w, r.c, r.d
    FROM unnest(ids, p_models, p_numbers, p_owners, p_cids, p_dids) WITH ORDINALITY AS r(i, m, n, w, c, d, o)
    ORDER BY r.o;
  RETURN ids;
END $$;

-- Whether the station is there and in the district. No station is added,
-- changed or deleted until the transaction ends, so a car is never stored
-- at a station that goes meanwhile.
CREATE FUNCTION carbook.station_in(p_station integer, p_district integer) RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE carbook.stations IN SHARE MODE;
  RETURN coalesce((SELECT s.sid = p_district FROM carbook.stations s WHERE s.id = p_station), false);
END $$;

-- A car's checks and write, as the folder makes them under the cars'
-- lock: the number first, then the station. The outcome's name.
CREATE FUNCTION carbook.add_car(p_model varchar, p_number varchar, p_owner varchar, p_cid integer,
                                p_did integer) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE carbook.cars IN SHARE ROW EXCLUSIVE MODE;
  IF EXISTS (SELECT 1 FROM carbook.cars c WHERE c.number = p_number) THEN RETURN 'number taken'; END IF;
  IF NOT carbook.station_in(p_cid, p_did) THEN RETURN 'station gone'; END IF;
  INSERT INTO carbook.cars (id, model, number, owner, cid, did)
    VALUES ((carbook.take_ids('cars', 1))[1], p_model, p_number, p_owner, p_cid, p_did);
  RETURN 'done';
END $$;

-- The car numbered p_old takes the values; p_check when the number changes.
CREATE FUNCTION carbook.change_car(p_old varchar, p_check boolean, p_model varchar, p_number varchar,
                                   p_owner varchar, p_cid integer, p_did integer) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE carbook.cars IN SHARE ROW EXCLUSIVE MODE;
  IF p_check AND EXISTS (SELECT 1 FROM carbook.cars c
                         WHERE c.number = p_number AND c.number IS DISTINCT FROM p_old) THEN
    RETURN 'number taken';
  END IF;
  IF NOT carbook.station_in(p_cid, p_did) THEN RETURN 'station gone'; END IF;
  UPDATE carbook.cars c SET model = p_model, number = p_number, owner = p_owner, cid = p_cid, did = p_did
    WHERE c.number = p_old;
  IF NOT FOUND THEN RETURN 'no match'; END IF;
  RETURN 'done';
END $$;

-- Every district of the name goes, and first the cars and stations of
-- them and of the district p_id.
CREATE FUNCTION carbook.delete_district(p_id integer, p_name varchar) RETURNS void LANGUAGE plpgsql AS $$
DECLARE ids integer[];
BEGIN
  LOCK TABLE carbook.cars, carbook.stations, carbook.districts IN SHARE ROW EXCLUSIVE MODE;
  ids := p_id || ARRAY(SELECT d.id FROM carbook.districts d WHERE d.district = p_name);
  DELETE FROM carbook.cars c WHERE c.did = ANY (ids);
  DELETE FROM carbook.stations s WHERE s.sid = ANY (ids);
  DELETE FROM carbook.districts d WHERE d.district = p_name;
END $$;

CREATE FUNCTION carbook.delete_station(p_id integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE carbook.cars, carbook.stations IN SHARE ROW EXCLUSIVE MODE;
  DELETE FROM carbook.cars c WHERE c.cid = p_id;
  DELETE FROM carbook.stations s WHERE s.id = p_id;
END $$;

-- Every statement that writes a table tells the sessions listening on the
-- registry's channel, once its transaction commits; the server sends the
-- notifications of one transaction, all alike, as one. A statement that
-- wrote no row tells them too: they read the registry again for nothing.
-- The notification carries nothing but its sender, the writer's server
-- process: a listener reads what changed as its own rights let it.
CREATE FUNCTION carbook.tell_listeners() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('carbook_changes', '');
  RETURN NULL;
END $$;
CREATE TRIGGER tell_listeners AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON carbook.districts
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.tell_listeners();
CREATE TRIGGER tell_listeners AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON carbook.models
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.tell_listeners();
CREATE TRIGGER tell_listeners AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON carbook.stations
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.tell_listeners();
CREATE TRIGGER tell_listeners AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON carbook.cars
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.tell_listeners();
)sql";

// How a table hands out ids.
const char kIds[] = R"sql(
-- The ids of n records appended to the table one after another, with its
-- counter moved on, as the folder's tables hand them out: the counter's id
-- when no record holds it (65535 leaves the counter at 0); else the next
-- free id above it; else the lowest free id, leaving the counter at 65535.
-- The caller holds the table against other writers, as every writer of it
-- does first, so the counter is the caller's until the transaction ends.
-- The lowest id above `above` that no record of the table holds, or NULL.
-- It reads the table's ids in order from there to the first gap, not the
-- whole table: a nearly full registry's free ids are found as fast as
-- the records before them allow.
CREATE OR REPLACE FUNCTION carbook.free_id_above(tbl text, above integer) RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  free integer;
  free_next boolean;
BEGIN
  IF above >= 65535 THEN RETURN NULL; END IF;
  EXECUTE format('SELECT NOT EXISTS (SELECT 1 FROM carbook.%I WHERE id = $1)', tbl) INTO STRICT free_next
    USING above + 1;
  IF free_next THEN RETURN above + 1; END IF;
  EXECUTE format('SELECT t.id + 1 FROM (SELECT id, lead(id) OVER (ORDER BY id) AS next_id FROM carbook.%I '
                 'WHERE id > $1) t WHERE t.id < 65535 AND t.next_id IS DISTINCT FROM t.id + 1 '
                 'ORDER BY t.id LIMIT 1', tbl) INTO free USING above;
  RETURN free;
END $$;

CREATE OR REPLACE FUNCTION carbook.take_ids(tbl text, n integer) RETURNS integer[] LANGUAGE plpgsql AS $$
DECLARE
  counter integer;
  high integer;
  ids integer[] := '{}';
  held boolean[];
  taken boolean;
  new_id integer;
  low integer := 0;
BEGIN
  SELECT c.next INTO counter FROM carbook.counters c WHERE c.name = tbl;
  IF n = 0 THEN RETURN ids; END IF;
  -- Mostly every id from the counter on is free.
  high := counter + n - 1;
  IF high <= 65535 THEN
    SELECT CASE tbl
      WHEN 'districts' THEN EXISTS (SELECT 1 FROM carbook.districts WHERE id BETWEEN counter AND high)
      WHEN 'models' THEN EXISTS (SELECT 1 FROM carbook.models WHERE id BETWEEN counter AND high)
      WHEN 'stations' THEN EXISTS (SELECT 1 FROM carbook.stations WHERE id BETWEEN counter AND high)
      ELSE EXISTS (SELECT 1 FROM carbook.cars WHERE id BETWEEN counter AND high) END
    INTO taken;
    IF NOT taken THEN
      UPDATE carbook.counters c SET next = (high + 1) % 65536 WHERE c.name = tbl;
      RETURN ARRAY(SELECT generate_series(counter, high));
    END IF;
  END IF;
  -- One id, the counter's held: the next free one above it, else the
  -- lowest free one, as the loop below finds them for many.
  IF n = 1 THEN
    new_id := carbook.free_id_above(tbl, counter);
    IF new_id IS NOT NULL THEN
      counter := LEAST(new_id + 1, 65535);
    ELSE
      new_id := carbook.free_id_above(tbl, -1);
      IF new_id IS NULL THEN RAISE EXCEPTION 'every id from 0 to 65535 is held by a record'; END IF;
      counter := 65535;
    END IF;
    UPDATE carbook.counters c SET next = counter WHERE c.name = tbl;
    RETURN ARRAY[new_id];
  END IF;
  held := array_fill(false, ARRAY[65536], ARRAY[0]);
  FOR new_id IN EXECUTE format('SELECT id FROM carbook.%I', tbl) LOOP
    held[new_id] := true;
  END LOOP;
  FOR k IN 1 .. n LOOP
    IF NOT held[counter] THEN
      new_id := counter;
      counter := CASE WHEN counter = 65535 THEN 0 ELSE counter + 1 END;
    ELSE
      new_id := NULL;
      FOR i IN counter + 1 .. 65535 LOOP
        IF NOT held[i] THEN new_id := i; EXIT; END IF;
      END LOOP;
      IF new_id IS NOT NULL THEN
        counter := LEAST(new_id + 1, 65535);
      ELSE
        FOR i IN low .. 65535 LOOP
          IF NOT held[i] THEN new_id := i; EXIT; END IF;
        END LOOP;
        IF new_id IS NULL THEN RAISE EXCEPTION 'every id from 0 to 65535 is held by a record'; END IF;
        low := new_id;
        counter := 65535;
      END IF;
    END IF;
    held[new_id] := true;
    ids[k] := new_id;
  END LOOP;
  UPDATE carbook.counters c SET next = counter WHERE c.name = tbl;
  RETURN ids;
END $$;

)sql";

// How many cars the cars table holds, kept in the counters' row 'cars held'
// by the table's own triggers, in the transaction of every change of it: a
// window reads it without a scan of the table. The server may hold 65,536
// cars, one for each id.
const char kCarCount[] = R"sql(
ALTER TABLE carbook.counters DROP CONSTRAINT counters_next_check;
ALTER TABLE carbook.counters ADD CONSTRAINT counters_next_check
  CHECK (next >= 0 AND (next <= 65535 OR (name = 'cars held' AND next <= 65536)));
INSERT INTO carbook.counters SELECT 'cars held', count(*) FROM carbook.cars;
CREATE FUNCTION carbook.count_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE carbook.counters c SET next = c.next + (SELECT count(*) FROM added) WHERE c.name = 'cars held';
  RETURN NULL;
END $$;
CREATE FUNCTION carbook.count_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE carbook.counters c SET next = c.next - (SELECT count(*) FROM removed) WHERE c.name = 'cars held';
  RETURN NULL;
END $$;
CREATE FUNCTION carbook.count_emptied() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE carbook.counters c SET next = 0 WHERE c.name = 'cars held';
  RETURN NULL;
END $$;
CREATE TRIGGER count_added AFTER INSERT ON carbook.cars REFERENCING NEW TABLE AS added
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.count_added();
CREATE TRIGGER count_removed AFTER DELETE ON carbook.cars REFERENCING OLD TABLE AS removed
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.count_removed();
CREATE TRIGGER count_emptied AFTER TRUNCATE ON carbook.cars
  FOR EACH STATEMENT EXECUTE FUNCTION carbook.count_emptied();
)sql";

// A registry of version 1 (no car count, a slower id search) brought to
// version 2, its cars held against writers meanwhile.
const char kFromVersion1[] = "LOCK TABLE carbook.cars IN SHARE ROW EXCLUSIVE MODE;";
// Without a WHERE this sets every row, which is right because the table holds exactly one. The
// number is written out here while createSchema writes kSchemaVersion, so raising that constant
// also needs a further step that brings version 2 registries up to it.
const char kToVersion2[] = "UPDATE carbook.schema_version SET version = 2;";

}  // namespace

// One row found by its primary key, in place of a count over the cars. The triggers of kCarCount
// fire once for each statement: with 10 cars held, an insert of 3 makes the row 13, and a
// station's delete that removes 4 makes it 9. An UPDATE of cars leaves it alone, and a statement
// that touched no row adds or takes 0. Since the row changes in the writer's own transaction, a
// reader never sees a count ahead of the commit. A version 1 registry has no such row and gives an
// empty answer.
const char kCarCountQuery[] = "SELECT next FROM carbook.counters WHERE name = 'cars held'";

// Expects the answer to kCheckSession. An empty result means the registry can be used as it is;
// anything else is either kUpgradable or a sentence for the user.
std::string versionProblem(const Rows& version) {
  // The count is tested first, so that isNull is asked only about a row that exists. No row,
  // several rows and a NULL version are all taken as damage, since none of them says which schema
  // the tables follow.
  if (version.count() != 1 || version.isNull(0, 0))
    return "the database's registry has no schema version: it is damaged";
  const int found = version.number(0, 0);
  if (found == kSchemaVersion) return std::string();
  // Version 1 is the only older one with a way forward. Any other number, such as 3 from a newer
  // program, falls through to the refusal below, so this program does not write to tables whose
  // rules it does not know.
  if (found == 1) return kUpgradable;
  return "the database holds a registry of schema version " + std::to_string(found) +
         "; this program knows version " + std::to_string(kSchemaVersion);
}

Status upgradeSchema(Connection& connection) {
  // The lock comes first, so that no car is added or removed between the counting of the cars and
  // the making of the triggers that keep the count. PostgreSQL allows LOCK TABLE only inside a
  // transaction and holds the lock until its end, so these pieces depend on running as one
  // transaction. The functions that write cars also lock that table before they touch the
  // counters, so they and the upgrade wait in the same order.
  const std::string script = std::string(kFromVersion1) + kIds + kCarCount + kToVersion2;
  // The script replaces carbook.take_ids. For one id with the counter at 5: if 5 is free it is
  // given and the counter becomes 6; if 5 is held and 6 free, 6 is given and the counter becomes
  // 7. For three ids from 65534, the range would end at 65536, so the ids are picked one by one:
  // 65534, then 65535, which turns the counter to 0, then, with 0 and 1 held, 2, leaving the
  // counter at 3.
  const Status upgraded = connection.script(script.c_str());
  if (upgraded) return upgraded;
  // Replacing functions and altering tables takes their owner's rights, so an ordinary role fails
  // here even when the server is well; hence the advice about the owner's role. The first
  // failure's reason and code are carried over, so a caller can still tell a lost connection from
  // a refusal.
  return Status::failure(
             "the database holds a registry of schema version 1, made by an earlier Carbook: the first "
             "connection of its owner brings it to version 2 (carbook-tool check with the owner's role does), "
             "and this one could not: " +
                 upgraded.reason(),
             upgraded.code())
      .about(connection.location());
}

// Makes the whole registry in a database that has no carbook schema. The script does not create
// the database itself, which has to exist already with the encoding and locale of kMakeDatabase.
Status createSchema(Connection& connection) {
  // The functions of kSchema call carbook.take_ids, which kIds makes only afterwards. That works
  // because PL/pgSQL looks up the functions a body calls when it runs, not when it is created.
  // kCarCount has to follow kSchema: it drops counters_next_check by name, widens it so that 'cars
  // held' can reach 65536, and puts its triggers on carbook.cars. On a new schema it counts no
  // cars, so the row starts at 0.
  const std::string script = kSchema + std::string(kIds) + kCarCount +
                             ("INSERT INTO carbook.schema_version VALUES (" + std::to_string(kSchemaVersion) + ");");
  const Status made = connection.script(script.c_str());
  // CREATE SCHEMA is the script's first statement and has no IF NOT EXISTS, so an existing schema
  // stops it before anything in that schema is touched. The server's message is replaced by one
  // that says so; other failures are returned as they came.
  if (made.code() == Code::kAlreadyThere)
    return Status::failure(
               "the database has a schema \"carbook\" already (a registry, or what is left of one); "
               "it is left as it is",
               Code::kAlreadyThere)
        .about(connection.location());
  // A connection opened for creating expects nothing of the database. Once the registry is made,
  // the connection is told to expect one from then on. After a failure the expectation stays as it
  // was, since there may still be no registry to find.
  if (made) connection.expect(Expect::kRegistry);
  return made;
}

}  // namespace registry::server
