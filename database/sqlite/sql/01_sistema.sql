-- Objects of the database server itself: the identity of this database, its sequences and its
-- password-protected roles. Sequence counters live outside this file (see Sequences.cpp), so that
-- a value once handed out stays used whatever happens to the transaction that drew it.

CREATE TABLE "SYS.DATABASE_PROPERTIES" (
    PROPERTY_NAME  VARCHAR2(30)  NOT NULL,
    PROPERTY_VALUE VARCHAR2(200),
    CONSTRAINT PK_DATABASE_PROPERTIES PRIMARY KEY (PROPERTY_NAME)
);

CREATE TABLE "SYS.SEQUENCES" (
    SEQUENCE_NAME VARCHAR2(61) NOT NULL,  -- SCHEMA.NAME in capitals
    MIN_VALUE     NUMBER       DEFAULT 1 NOT NULL,
    MAX_VALUE     NUMBER       DEFAULT 999999999999 NOT NULL,
    INCREMENT_BY  NUMBER       DEFAULT 1 NOT NULL,
    START_WITH    NUMBER       DEFAULT 1 NOT NULL,
    CONSTRAINT PK_SEQUENCES PRIMARY KEY (SEQUENCE_NAME),
    CONSTRAINT CK_SEQUENCES_INCREMENT CHECK (INCREMENT_BY > 0),
    CONSTRAINT CK_SEQUENCES_START CHECK (START_WITH BETWEEN MIN_VALUE AND MAX_VALUE)
);

-- A role enabled with SET ROLE ... IDENTIFIED BY: only a random salt and the PBKDF2-HMAC-SHA256
-- hash of its password are kept. A role without a hash is locked: every password is refused.
CREATE TABLE "SYS.ROLES" (
    ROLE_NAME       VARCHAR2(30) NOT NULL,
    PASSWORD_SALT   BLOB,
    PASSWORD_HASH   BLOB,
    HASH_ITERATIONS NUMBER,
    CONSTRAINT PK_ROLES PRIMARY KEY (ROLE_NAME),
    CONSTRAINT CK_ROLES_PASSWORD CHECK ((PASSWORD_HASH IS NULL AND PASSWORD_SALT IS NULL AND HASH_ITERATIONS IS NULL)
                                        OR (PASSWORD_HASH IS NOT NULL AND PASSWORD_SALT IS NOT NULL
                                            AND HASH_ITERATIONS >= 1000))
);
